#pragma once
// The colours one renderer's materials had when first asked, so a hit flash can be undone.
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Color.h"

namespace ih {

class Renderer;

class RendererContainer {
 public:
  static constexpr const char* kEmissionColor = "_EmissionColor";
  static constexpr const char* kEmissionKeyword = "_EMISSION";

  Ref<Renderer> rendererRef;
  std::vector<Color> defaultColors;          // one per material, in material order
  std::vector<Color> defaultEmissionColors;  // opaque black for materials without an emission colour

  // Reads the renderer's own material instances; turns emission on where the material has it, so a
  // flash can light it.
  explicit RendererContainer(Renderer* renderer);

  // Both do nothing once the renderer is gone (a piece that fell off). Materials without an emission
  // colour keep their emission untouched.
  void ChangeColor(Color _color, Color _emissionColor);
  void ChangeColorToDefault();
};

}  // namespace ih
