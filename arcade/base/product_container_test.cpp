/*
 * Checks a product container from outside: what it does when items are pulled, reserved, used and
 * cleared, what a permanent one leaves in Prefs, and what its label shows. The tests put a layout
 * on an object before the container, feed it items made by the Apple and Bread definitions, and
 * then read the container's list, the layout's reorder count or the stored JSON. Destruction and
 * loading wait for a frame, so tests call Step() before looking at either. Restart() ends one
 * world and begins the next on the same store.
 */
#include <gtest/gtest.h>

#include "arcade/base/ProductAllocaterBase.h"
#include "arcade/base/ProductCapacityCanvasBase.h"
#include "arcade/base/ProductContainerBase.h"
#include "arcade/base/ProductContainerSequencerBase.h"
#include "arcade/base/testing/ArcadeTest.h"
#include "engine/prefs/Prefs.h"
#include "engine/reflect/TypeRegistry.h"

namespace ih {
namespace {

// A layout that only counts: a fixed capacity and how often it was asked to reorder.
class CountingSequencer : public ProductContainerSequencerBase {
 public:
  // A negative value means no limit, and Available() then stays true.
  int capacity = 8;
  // Grows by one for each Pull, so tests that fill a container first compare against a count taken
  // afterwards.
  int reorders = 0;
  int GetCapacity() override { return capacity; }
  void Reorder() override { ++reorders; }
};
IH_COMPONENT(CountingSequencer, ProductContainerSequencerBase) {}

class ProductContainerTest : public ArcadeTest {
 protected:
  // The layout goes on before the container. isPermanent can be set after AddComponent because
  // loading waits for the first frame. The object's name doubles as the key in Prefs, so tests
  // read the store under "Shelf".
  ProductContainerBase* Container(const std::string& name = "Shelf", int capacity = 8, bool permanent = false) {
    GameObject* go = GameObject::Create(name);
    go->AddComponent<CountingSequencer>()->capacity = capacity;
    auto* c = go->AddComponent<ProductContainerBase>();
    c->isPermanent = permanent;
    return c;
  }
  CountingSequencer* Layout(ProductContainerBase* c) { return c->GetComponent<CountingSequencer>(); }
  ProductItem* Item(ProductDefinitionBase* d) { return d->Generate(nullptr); }
  // Goes through Pull, so each item costs a reorder and, in a permanent container, a save.
  void Fill(ProductContainerBase* c, std::initializer_list<ProductDefinitionBase*> defs) {
    for (ProductDefinitionBase* d : defs) c->Pull(Item(d), nullptr);
  }
  // Reads the list directly, which purges nothing: an entry whose item was destroyed shows up as
  // "<gone>".
  static std::vector<std::string> Names(ProductContainerBase* c) {
    std::vector<std::string> out;
    for (auto& p : c->products) out.push_back(p ? p->definition->name() : "<gone>");
    return out;
  }
};

TEST_F(ProductContainerTest, AvailableFollowsTheLayoutsCapacity) {
  ProductContainerBase* unlimited = Container("Unlimited", -1);
  for (int i = 0; i < 20; ++i) unlimited->Pull(Item(Apple()), nullptr);
  EXPECT_TRUE(unlimited->Available());

  ProductContainerBase* eight = Container("Eight", 8);
  // Seven of eight leaves one place, and the next Pull closes it.
  for (int i = 0; i < 7; ++i) eight->Pull(Item(Apple()), nullptr);
  EXPECT_TRUE(eight->Available());
  eight->Pull(Item(Apple()), nullptr);
  EXPECT_FALSE(eight->Available());
  eight->Pull(Item(Apple()), nullptr);  // callers check first; Pull itself does not
  EXPECT_EQ(eight->productCount(), 9);
}

TEST_F(ProductContainerTest, PullReparentsKeepingWorldPlacementAndLaysOut) {
  ProductContainerBase* c = Container();
  // Away from the origin, so that world and local positions differ: an item that kept {3, 4, 5} as
  // its local position would end up at {13, 4, 5}.
  c->transform().set_position({10, 0, 0});
  ProductItem* item = Item(Apple());
  item->transform().set_position({3, 4, 5});
  item->transform().set_eulerAngles({0, 90, 0});
  item->isStacked = true;
  // Who holds the claim does not matter here; Pull must clear it along with isStacked.
  item->reservedFor = &c->gameObject();

  c->Pull(item, nullptr);
  EXPECT_EQ(item->transform().parent(), &c->transform());
  // The position goes through the parent's space and back (3 - 10 = -7, then -7 + 10), hence a
  // tolerance rather than equality.
  EXPECT_NEAR(Vector3::Distance(item->transform().position(), {3, 4, 5}), 0, 1e-5f);
  // Only the position survives the move; the 90 degree turn is dropped.
  EXPECT_EQ(item->transform().localRotation(), Quaternion::identity());
  EXPECT_FALSE(item->isStacked);
  EXPECT_FALSE(item->reservedFor);
  EXPECT_EQ(Layout(c)->reorders, 1);
  ASSERT_EQ(c->productCount(), 1);
  EXPECT_EQ(c->products[0].get(), item);
}

TEST_F(ProductContainerTest, UseProductDetachesTheItemAndLaysOutTheRest) {
  ProductContainerBase* c = Container();
  c->transform().set_position({10, 0, 0});
  Fill(c, {Apple(), Bread(), Apple()});
  // The pointer stays good after UseProduct, which hands the item over without destroying it.
  ProductItem* bread = c->products[1];
  const Vector3 at = bread->transform().position();
  // Taken after Fill, whose three pulls have already counted.
  const int reorders = Layout(c)->reorders;

  EXPECT_EQ(c->UseProduct(bread, nullptr), bread);
  EXPECT_EQ(bread->transform().parent(), nullptr);
  EXPECT_EQ(bread->transform().position(), at);
  // The others close up in their old order.
  EXPECT_EQ(Names(c), (std::vector<std::string>{"Apple", "Apple"}));
  EXPECT_EQ(Layout(c)->reorders, reorders + 1);

  // Not (any more) in this container: nothing moves.
  EXPECT_EQ(c->UseProduct(bread, nullptr), nullptr);
  EXPECT_EQ(Layout(c)->reorders, reorders + 1);
}

TEST_F(ProductContainerTest, ReservationsHideItemsFromHasProductButNotFromUseProduct) {
  ProductContainerBase* c = Container();
  GameObject* worker = GameObject::Create("Worker");
  Fill(c, {Apple(), Bread(), Apple()});
  // Both apples are remembered by position, because the order in which they are handed out is what
  // is tested.
  ProductItem* first = c->products[0];
  ProductItem* newest = c->products[2];

  // The search runs from the end of the list: index 2 first, then index 0, then nothing, since a
  // claimed item is passed over even for the same worker.
  EXPECT_EQ(c->ReserveProduct(Apple(), worker), newest) << "the newest free one";
  EXPECT_EQ(c->ReserveProduct(Apple(), worker), first);
  EXPECT_EQ(c->ReserveProduct(Apple(), worker), nullptr) << "none left free";
  // Two apples are still in the list, but both are claimed, so they do not count as available
  // stock.
  EXPECT_FALSE(c->HasProduct(Apple()));
  EXPECT_TRUE(c->HasProduct(Bread()));

  // Unlike ReserveProduct, this ignores claims, so callers that respect them have to check first.
  ProductItem* taken = c->UseProduct(Apple(), nullptr);
  EXPECT_EQ(taken, newest) << "reserved or not, the newest of the definition";
  EXPECT_FALSE(taken->reservedFor) << "using an item frees its claim";
  EXPECT_EQ(c->UseProduct(Bread(), nullptr)->definition.get(), Bread());
  EXPECT_EQ(c->UseProduct(Bread(), nullptr), nullptr) << "none of that definition left";
}

TEST_F(ProductContainerTest, IndexFormsOutsideTheListChangeNothing) {
  ProductContainerBase* c = Container();
  GameObject* worker = GameObject::Create("Worker");
  Fill(c, {Apple(), Bread()});
  const int reorders = Layout(c)->reorders;
  // With two items, 2 is just past the end, 5 far past it and -1 before the start.
  for (int index : {2, 5, -1}) {
    EXPECT_EQ(c->ReserveProduct(index, worker), nullptr) << index;
    EXPECT_EQ(c->UseProduct(index, nullptr), nullptr) << index;
  }
  EXPECT_EQ(c->productCount(), 2);
  // A refused index must not cost a layout pass either.
  EXPECT_EQ(Layout(c)->reorders, reorders);

  // A claim by someone else, which the index form overwrites, while the definition form would skip
  // the item.
  c->products[1]->reservedFor = &c->gameObject();
  EXPECT_EQ(c->ReserveProduct(1, worker), c->products[1].get()) << "the index form takes it whatever it held";
  EXPECT_EQ(c->products[1]->reservedFor.get(), worker);
  EXPECT_EQ(c->UseProduct(0, nullptr)->definition.get(), Apple());
}

TEST_F(ProductContainerTest, ItemsDestroyedElsewhereArePurgedAtTheNextLook) {
  ProductContainerBase* c = Container();
  Fill(c, {Apple(), Bread(), Apple()});
  // Destroy only marks the object; it goes during the Step below.
  Destroy(&c->products[1]->gameObject());
  Destroy(&c->products[2]->gameObject());
  Step();
  // productCount() is the raw length of the list, so it still includes the two dead entries.
  EXPECT_EQ(c->productCount(), 3) << "the entries stay until something looks";
  // HasProduct purges as it searches, which leaves one name in the list for the next check.
  EXPECT_FALSE(c->HasProduct(Bread()));
  EXPECT_EQ(Names(c), (std::vector<std::string>{"Apple"}));
}

TEST_F(ProductContainerTest, ItemsRaiseDestroyedAsTheyGo) {
  ProductItem* item = Item(Apple());
  ProductItem* seen = nullptr;
  // The event comes with the real destruction and not with the Destroy call, so nothing is seen
  // until the frame has run.
  item->Destroyed.AddListener([&](ProductItem* p) { seen = p; });
  Destroy(&item->gameObject());
  EXPECT_EQ(seen, nullptr);
  Step();
  // Compares addresses only; the item is gone by now and must not be dereferenced.
  EXPECT_EQ(seen, item);
}

TEST_F(ProductContainerTest, DestroyAllProductsEmptiesAtOnceAndDestroysAtTheEndOfTheFrame) {
  ProductContainerBase* c = Container("Shelf", 8, true);
  Fill(c, {Apple(), Bread()});
  // A Ref turns false once its object is destroyed, which a raw pointer could not show.
  Ref<ProductItem> apple = c->products[0];
  const int reorders = Layout(c)->reorders;
  c->DestroyAllProducts();
  EXPECT_EQ(c->productCount(), 0);
  // One layout pass for the whole clearing, not one for each item.
  EXPECT_EQ(Layout(c)->reorders, reorders + 1);
  EXPECT_TRUE(apple);
  Step();
  EXPECT_FALSE(apple);
  // An emptied container stores an empty list; the key itself stays.
  EXPECT_EQ(Prefs::GetString("Shelf"), R"({"productItems":[]})");
}

TEST_F(ProductContainerTest, GenerateMakesAnItemOfTheDefinitionUnderTheParent) {
  GameObject* parent = GameObject::Create("Machine");
  parent->transform().set_position({0, 2, 0});
  // The item takes its parent's position, so its local offset is zero.
  ProductItem* item = Apple()->Generate(&parent->transform());
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->definition.get(), Apple());
  EXPECT_EQ(item->transform().parent(), &parent->transform());
  EXPECT_EQ(item->transform().position(), (Vector3{0, 2, 0}));
  // The child that carries the mesh comes along from the template; the bounds tests scale it by
  // this name.
  EXPECT_NE(item->transform().Find("Model"), nullptr);
}

TEST_F(ProductContainerTest, ADefinitionWithoutATemplateMakesNothing) {
  // Built on the spot instead of loaded, so no template was ever assigned. The name is set because
  // the warning quotes it.
  ProductDefinitionBase empty;
  empty.set_name("Empty");
  EXPECT_EQ(empty.Generate(nullptr), nullptr);
  EXPECT_TRUE(log_->Contains("Product 'Empty' has no productItemTemplate"));
}

TEST_F(ProductContainerTest, BoundsComeFromTheMeshesOrTheDefinitionsCustomBox) {
  // The apple is measured from its mesh, 0 to 1 in height, while the bread's definition supplies a
  // box that takes precedence.
  ProductItem* apple = Item(Apple());
  EXPECT_EQ(apple->bounds().min().y, 0);
  EXPECT_EQ(apple->bounds().max().y, 1);
  ProductItem* bread = Item(Bread());
  EXPECT_EQ(bread->bounds().size.y, 0.5f) << "the custom box, not the 2-high mesh";

  // Centre and size: a height of 2 around y = 1 spans 0 to 2. ResetBounds then returns to the
  // measured height of 1.
  apple->OverrideBounds(Bounds({0, 1, 0}, {1, 2, 1}));
  EXPECT_EQ(apple->bounds().size.y, 2);
  apple->ResetBounds();
  EXPECT_EQ(apple->bounds().size.y, 1);
}

TEST_F(ProductContainerTest, TheMeasuredBoxIsKeptAfterItsFirstRead) {
  ProductItem* apple = Item(Apple());
  // This read is the one that measures, so it has to come before the model is scaled.
  ASSERT_EQ(apple->bounds().size.y, 1);
  // A fresh measurement would now give 3; the stored box still says 1.
  apple->transform().Find("Model")->set_localScale({1, 3, 1});
  EXPECT_EQ(apple->bounds().size.y, 1);
}

TEST_F(ProductContainerTest, AContainerWithoutALayoutHoldsNothingAndSaysSoOnce) {
  // No layout is added, so there is nothing to ask for a capacity.
  auto* c = GameObject::Create("Bare")->AddComponent<ProductContainerBase>();
  EXPECT_FALSE(c->Available());
  c->Pull(Item(Apple()), nullptr);
  // Both Available() and Pull ran into the missing layout, yet the warning appears once.
  EXPECT_EQ(log_->Count("Product container 'Bare' has no sequencer on its object; it holds nothing"), 1);
}

// ---- saving and loading ----

TEST_F(ProductContainerTest, APermanentContainerSavesItsItemsByNameOnEveryChange) {
  ProductContainerBase* c = Container("Shelf", 8, true);
  // Lets the load of the first frame pass, with nothing stored yet, before the items go in.
  Step();
  Fill(c, {Apple(), Apple(), Bread()});
  // Names are stored in list order and repeated for duplicates, with no Step needed: the save is
  // made within the call.
  EXPECT_EQ(Prefs::GetString("Shelf"), R"({"productItems":["Apple","Apple","Bread"]})");
  c->UseProduct(0, nullptr);
  EXPECT_EQ(Prefs::GetString("Shelf"), R"({"productItems":["Apple","Bread"]})");
}

TEST_F(ProductContainerTest, ASecondRunStartsWithTheSavedItems) {
  // The container belongs to the first world and goes with it, so its pointer is not kept.
  Fill(Container("Shelf", 8, true), {Apple(), Bread(), Apple()});
  Restart();
  // The same name gives the same key, which is how the second run finds the items.
  ProductContainerBase* c = Container("Shelf", 8, true);
  EXPECT_EQ(c->productCount(), 0) << "loading waits for the first frame";
  Step();
  EXPECT_EQ(Names(c), (std::vector<std::string>{"Apple", "Bread", "Apple"}));
  for (auto& p : c->products) EXPECT_EQ(p->transform().parent(), &c->transform());
}

TEST_F(ProductContainerTest, ANeverWrittenPermanentContainerKeepsWhatTheSceneGaveIt) {
  ProductContainerBase* c = Container("Shelf", 8, true);
  // Placed straight into the list, as scene data would be. Pull would have saved, and the store
  // must stay untouched here.
  ProductItem* given = Item(Apple());
  given->transform().SetParent(&c->transform());
  c->products.emplace_back(given);
  Step(2);
  EXPECT_EQ(Names(c), (std::vector<std::string>{"Apple"}));
  EXPECT_FALSE(Prefs::HasKey("Shelf")) << "nothing is written before the first change";
}

TEST_F(ProductContainerTest, ANonPermanentContainerNeverTouchesTheStore) {
  // A record under the container's own key: loading would bring in the apple, and saving would
  // overwrite the text.
  Prefs::SetString("Shelf", R"({"productItems":["Apple"]})");
  ProductContainerBase* c = Container("Shelf", 8, false);
  Step();
  EXPECT_EQ(c->productCount(), 0);
  Fill(c, {Bread()});
  c->DestroyAllProducts();
  EXPECT_EQ(Prefs::GetString("Shelf"), R"({"productItems":["Apple"]})");
}

TEST_F(ProductContainerTest, AMissingDefinitionIsSkippedWithAWarningAndDropsOutOfTheSave) {
  // The unknown name stands in the middle, to show that loading carries on with the names after
  // it.
  Prefs::SetString("Shelf", R"({"productItems":["Apple","Missing","Apple"]})");
  ProductContainerBase* c = Container("Shelf", 8, true);
  Step();
  EXPECT_EQ(Names(c), (std::vector<std::string>{"Apple", "Apple"}));
  EXPECT_EQ(log_->Count("ProductDefinition not found: You need to put all productDefinitions into Resources folder root"),
            1);
  // Nothing was pulled or used since, so the load itself wrote the shortened list back.
  EXPECT_EQ(Prefs::GetString("Shelf"), R"({"productItems":["Apple","Apple"]})");
}

TEST_F(ProductContainerTest, ACorruptSaveIsTreatedAsMissingWithAWarning) {
  // Text that is not JSON, a string where the list belongs, and valid JSON with a list at the top
  // instead of an object.
  for (const char* stored : {"not json", R"({"productItems":"Apple"})", R"([1,2])"}) {
    SCOPED_TRACE(stored);
    Prefs::SetString("Shelf", stored);
    ProductContainerBase* c = Container("Shelf", 8, true);
    Step();
    EXPECT_EQ(c->productCount(), 0);
    EXPECT_TRUE(log_->Contains("Stored preference 'Shelf' is not a valid record"));
    // Otherwise the warning of one case would satisfy the check of the next.
    log_->Clear();
    // Removed at once, so that the next case has the name to itself.
    DestroyImmediate(&c->gameObject());
  }
}

// ---- the capacity label ----

class CapacityLabelTest : public ProductContainerTest {
 protected:
  // A container with a label below it: an icon and a text.
  ProductCapacityCanvasBase* Label(ProductContainerBase*& container, int capacity, bool hideMaxCap) {
    // Image and text are in place before the container is added, because the container refreshes
    // its label as it is made.
    GameObject* go = GameObject::Create("Shelf");
    go->AddComponent<CountingSequencer>()->capacity = capacity;
    GameObject* label = GameObject::Create("Label", &go->transform());
    auto* canvas = label->AddComponent<ProductCapacityCanvasBase>();
    canvas->hideMaxCap = hideMaxCap;
    canvas->productImage = GameObject::Create("Icon", &label->transform())->AddComponent<Image>();
    canvas->capacityText = GameObject::Create("Count", &label->transform())->AddComponent<Text>();
    container = go->AddComponent<ProductContainerBase>();
    return canvas;
  }
};

TEST_F(CapacityLabelTest, ShowsTheCountAgainstTheCapacity) {
  // In these cases white goes with a shown maximum, black with a hidden one, and red with a full
  // container.
  const Color red(1, 0, 0, 1), black(0, 0, 0, 1), white = Color::white();
  const struct {
    int capacity, items;
    bool hideMaxCap;
    const char* text;
    Color color;
    bool iconShown;
  } cases[] = {
      {8, 3, false, "3/8", white, true},  {8, 8, true, "FULL", red, false}, {8, 7, true, "7", black, true},
      {-1, 4, false, "4", white, true},   {-1, 40, true, "40", black, true},
  };
  // Full means the count has reached a limit: 8 of 8 reads "FULL" and hides the icon, while 40
  // items without a limit still read "40".
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.items << " of " << c.capacity << (c.hideMaxCap ? " hidden max" : ""));
    ProductContainerBase* container = nullptr;
    ProductCapacityCanvasBase* label = Label(container, c.capacity, c.hideMaxCap);
    // An empty container reads "0/8" when the limit is shown, and plain "0" when it is hidden or
    // there is none.
    EXPECT_EQ(label->capacityText->text(), c.hideMaxCap ? "0" : (c.capacity < 0 ? "0" : "0/" + std::to_string(c.capacity)))
        << "refreshed when the container is made";
    // No frame runs before the checks, so each Pull has to refresh the label itself.
    for (int i = 0; i < c.items; ++i) container->Pull(Item(Apple()), nullptr);
    EXPECT_EQ(label->capacityText->text(), c.text);
    EXPECT_EQ(label->capacityText->color, c.color);
    EXPECT_EQ(label->productImage->gameObject().activeSelf(), c.iconShown);
    DestroyImmediate(&container->gameObject());
  }
}

TEST_F(CapacityLabelTest, FollowsUseAndClearing) {
  ProductContainerBase* c = nullptr;
  ProductCapacityCanvasBase* label = Label(c, 2, true);
  Fill(c, {Apple(), Apple()});
  ASSERT_EQ(label->capacityText->text(), "FULL");
  // One of two is left, so "FULL" gives way to the number and the hidden icon returns.
  c->UseProduct(0, nullptr);
  EXPECT_EQ(label->capacityText->text(), "1");
  EXPECT_TRUE(label->productImage->gameObject().activeSelf());
  c->DestroyAllProducts();
  EXPECT_EQ(label->capacityText->text(), "0");
}

TEST_F(CapacityLabelTest, ShowsTheIconOfThePlacesFirstProduct) {
  GameObject* place = GameObject::Create("Place");
  // The allocater sits on the shelf's parent, so it has to be found upwards. Bread comes first in
  // its list and gives the icon.
  place->AddComponent<ProductAllocaterBase>()->definitions = {Bread(), Apple()};
  Sprite breadIcon("sprites/bread", "sprites/bread.png", 8, 8);
  Bread()->icon = &breadIcon;
  GameObject* shelf = GameObject::Create("Shelf", &place->transform());
  shelf->AddComponent<CountingSequencer>();
  auto* label = GameObject::Create("Label", &shelf->transform())->AddComponent<ProductCapacityCanvasBase>();
  label->productImage = GameObject::Create("Icon", &label->transform())->AddComponent<Image>();
  // Added last: making the container links it to the label and sets the icon. The label has no
  // text here, and the refresh must cope with that.
  auto* c = shelf->AddComponent<ProductContainerBase>();
  EXPECT_EQ(c->productCapacityCanvas.get(), label);
  EXPECT_EQ(label->productImage->sprite.get(), &breadIcon);
}

}  // namespace
}  // namespace ih
