// VoObject: a scene-graph node with position, scale, orientation, an
// optional model and child objects.
#include <Vo3d.h>

#include <glm/gtc/matrix_transform.hpp>

namespace Vo3d {

VoObject::VoObject() : m_pos(0.0f), m_scale(1.0f), m_quat(1.0f, 0.0f, 0.0f, 0.0f) {}

VoObject::VoObject(Sp<const VoModel> pModel) : VoObject() { m_pModel = std::move(pModel); }

void VoObject::draw() const
{
    if (m_pModel)
        m_pModel->draw();
}

void VoObject::update(float) {}

// (T x R) x S written out: the rotation's columns scaled, the position as
// the last column. The same values as the three matrix products (which
// only add zeros), without their cost for every object of every frame.
TMat4 VoObject::calcMat() const
{
    TMat4 M = glm::mat4_cast(m_quat);
    M[0] *= m_scale.x;
    M[1] *= m_scale.y;
    M[2] *= m_scale.z;
    M[3] = TVec4(m_pos, 1.0f);
    return M;
}

} // namespace Vo3d
