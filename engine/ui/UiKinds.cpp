#include "engine/ui/UiKinds.h"

#include <typeinfo>
#include <vector>

#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace ih {

uint8_t UiKind::Of(const Component* c) {
  struct Entry {
    const std::type_info* type;
    uint8_t kinds;
  };
  static std::vector<Entry> cache;  // a handful of component classes; the main thread only
  const std::type_info& t = typeid(*c);
  for (const Entry& e : cache)
    if (e.type == &t) return e.kinds;
  for (const Entry& e : cache)
    if (*e.type == t) {  // the same class seen through another type_info object
      uint8_t k = e.kinds;
      cache.push_back({&t, k});
      return k;
    }
  uint8_t k = 0;
  if (dynamic_cast<const Graphic*>(c)) k |= kGraphic;
  if (dynamic_cast<const Image*>(c)) k |= kImage;
  if (dynamic_cast<const Text*>(c)) k |= kText;
  if (dynamic_cast<const CanvasGroup*>(c)) k |= kCanvasGroup;
  if (dynamic_cast<const Canvas*>(c)) k |= kCanvas;
  cache.push_back({&t, k});
  return k;
}

}  // namespace ih
