#pragma once
// Registration of UI fields that have accessors: each class's .cpp defines its overload.
namespace ih {

template <typename T>
class TypeBuilder;
class RectTransform;
class Text;
class Selectable;
class Slider;
class Toggle;

struct UiAccess {
  static void Fields(TypeBuilder<RectTransform>& t);
  static void Fields(TypeBuilder<Text>& t);
  static void Fields(TypeBuilder<Selectable>& t);
  static void Fields(TypeBuilder<Slider>& t);
  static void Fields(TypeBuilder<Toggle>& t);
};

}  // namespace ih
