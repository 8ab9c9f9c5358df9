#!/usr/bin/env python3
# Regenerates GLRecorderFuncs.inc from the system's GLES2/gl2.h:
#   python3 tests/support/gen_gl_wrappers.py
import os
import re
out = ["// Wrappers of every OpenGL ES 2.0 entry point of GLES2/gl2.h, generated from",
       "// that header: each forwards to the driver and hands the call to the recorder.",
       "// Included by GLRecorder.cpp only.", ""]
for line in open('/usr/include/GLES2/gl2.h'):
    m = re.match(r'GL_APICALL (.+?) GL_APIENTRY (gl\w+) \((.*)\);', line.strip())
    if not m: continue
    ret, name, params = m.groups()
    plist = [] if params.strip() == 'void' else [p.strip() for p in params.split(',')]
    args = [re.search(r'(\w+)\s*$', p).group(1) for p in plist]
    call = ', '.join(['"%s"' % name, 'real'] + args)
    out.append('extern "C" GL_APICALL %s GL_APIENTRY %s(%s)' % (ret, name, params))
    out.append('{')
    out.append('    static const auto real = votest::detail::realFunc<decltype(&%s)>("%s");' % (name, name))
    out.append('    return votest::detail::forward(%s);' % call)
    out.append('}')
open(os.path.join(os.path.dirname(os.path.abspath(__file__)), 'GLRecorderFuncs.inc'), 'w').write('\n'.join(out) + '\n')
