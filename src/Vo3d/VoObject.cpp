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

TMat4 VoObject::calcMat() const
{
    const TMat4 I(1.0f);
    TMat4 T = glm::translate(I, m_pos);
    TMat4 R = glm::mat4_cast(m_quat);
    TMat4 S = glm::scale(I, m_scale);
    return (T * R) * S;
}

} // namespace Vo3d
