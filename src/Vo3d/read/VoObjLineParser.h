// The lines of an OBJ file as the OBJ reader understands them (see
// VoModelLoader.h), without acting on them: positions, texture coordinates,
// normals and faces go straight into a mesh, everything else the lines ask
// for (a message, an MTL file, a material, a cut) goes to a sink. The
// loader acts on the sink's calls at once; the two-thread reading records
// them with the place they occurred and acts on them later, in order, on
// the calling thread.
#pragma once

#include "VoModelLoaderText.h"

#include <Vo3d.h>

namespace Vo3d {

// What reading OBJ lines produces besides elements and faces.
class CObjLineSink {
public:
    explicit CObjLineSink(TMeshData* pMesh) : m_pMesh(pMesh) {}
    virtual ~CObjLineSink() {}
    // An error message, as logErr would write it.
    virtual void onErr(const string& sMsg) = 0;
    // "mtllib" with its file name, "usemtl" with its material name.
    virtual void onMtlLib(const TToken& sFile) = 0;
    virtual void onUseMtl(const TToken& sName) = 0;
    // "o": a cut; then, if it has one, the name of the next object.
    virtual void onObject(const TToken& sName) = 0;

    // The mesh "v", "vt", "vn" and "f" lines append to.
    TMeshData* m_pMesh;
};

// How a reading of lines ended.
enum TE_objRead {
    K_objRead_end,   // the text is used up
    K_objRead_pause, // the line limit was reached; more lines may follow
    K_objRead_stop,  // a line stopped the reading (reported to the sink), or
                     // the text could not be read to its end
};

// Reads the lines of rd into sink until the text is used up, a line stops
// the reading, or rd's line count has reached lnEnd. isOK is cleared when a
// number does not convert.
TE_objRead parseObjLines(CLineReader& rd, CObjLineSink& sink, size_t lnEnd, bool& isOK);

// The message of a line with fewer tokens than expected.
string objParaNumMsg(size_t lnCnt, size_t paraNum, size_t paraNumExp);

} // namespace Vo3d
