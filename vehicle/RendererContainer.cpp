/*
 * Remembers the colours of a renderer's materials on construction, paints over them and puts them
 * back. Colours are matched to materials by index alone, so the order of materials must stay the
 * same in between.
 */
#include "vehicle/RendererContainer.h"

#include <algorithm>

#include "engine/render/Renderer.h"

namespace ih {

// Whatever the materials show now becomes the default, so build this before any flash. A null
// renderer leaves both lists empty.
RendererContainer::RendererContainer(Renderer* renderer) : rendererRef(renderer) {
  if (!renderer) return;
  const std::vector<Material*>& materials = renderer->materials();
  defaultColors.reserve(materials.size());
  defaultEmissionColors.reserve(materials.size());
  for (Material* m : materials) {
    defaultColors.push_back(m->color);
    if (m->HasColor(kEmissionColor)) {
      m->EnableKeyword(kEmissionKeyword);
      defaultEmissionColors.push_back(m->GetColor(kEmissionColor));
    } else {
      // A placeholder that keeps both lists in step with the material index.
      defaultEmissionColors.push_back(Color::black());
    }
  }
}

void RendererContainer::ChangeColor(Color _color, Color _emissionColor) {
  if (!rendererRef) return;
  for (Material* m : rendererRef->materials()) {
    m->color = _color;
    if (m->HasColor(kEmissionColor)) m->SetColor(kEmissionColor, _emissionColor);
  }
}

void RendererContainer::ChangeColorToDefault() {
  if (!rendererRef) return;
  const std::vector<Material*>& materials = rendererRef->materials();
  // The renderer may have been given more materials since; those have no remembered colour.
  size_t n = std::min(materials.size(), defaultColors.size());
  // With three colours remembered and two materials left, only the first two are restored.
  for (size_t i = 0; i < n; ++i) {
    materials[i]->color = defaultColors[i];
    if (materials[i]->HasColor(kEmissionColor)) materials[i]->SetColor(kEmissionColor, defaultEmissionColors[i]);
  }
}

}  // namespace ih
