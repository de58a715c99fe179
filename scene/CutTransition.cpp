#include "scene/CutTransition.h"

namespace scene {

void CutTransition::UpdateTransition(float dt) {
  if (!ready) return;
  if (rising) {
    alpha += dt * speed;
    if (alpha > 255) alpha = 255;
  } else {
    alpha -= dt * speed;
    if (alpha < 0) alpha = 0;
  }
}

}  // namespace scene
