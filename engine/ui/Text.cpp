/*
 * Registers the label component, its data fields and the names of its nine alignments for use in
 * data.
 */
#include "engine/ui/Text.h"

#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/UiAccess.h"

namespace ih {

// The numbers must stay in rows of three, because HorizontalIndex and VerticalIndex compute from
// them: LowerCenter is 7, so 7 % 3 = 1 and 7 / 3 = 2.
IH_ENUM(TextAnchor, {{"UpperLeft", 0},
                     {"UpperCenter", 1},
                     {"UpperRight", 2},
                     {"MiddleLeft", 3},
                     {"MiddleCenter", 4},
                     {"MiddleRight", 5},
                     {"LowerLeft", 6},
                     {"LowerCenter", 7},
                     {"LowerRight", 8}});

void UiAccess::Fields(TypeBuilder<Text>& t) {
  t.Field("text", &Text::text_);
  t.Field("fontSize", &Text::fontSize);
  t.Field("alignment", &Text::alignment);
  t.Field("bold", &Text::bold);
  t.Field("outline", &Text::outline);
  t.Field("outlineColor", &Text::outlineColor);
}

IH_COMPONENT(Text, Graphic) { UiAccess::Fields(t); }

}  // namespace ih
