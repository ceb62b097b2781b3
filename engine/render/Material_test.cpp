/*
 * Checks materials the way renderers use them: private instances beside the shared asset, lookup
 * by property name, the emission keyword and the reporting of bad data. Objects come from the
 * RenderScene fixture or from JSON text given to the AssetStore. The last test takes the same
 * loading path for post-processing profiles, whose effects are looked up by type.
 */
#include "engine/render/Material.h"

#include <gtest/gtest.h>

#include "engine/reflect/Instantiate.h"
#include "engine/render/PostProcess.h"
#include "engine/render/testing/RenderScene.h"

namespace ih {
namespace {

using MaterialTest = testing::RenderScene;

TEST_F(MaterialTest, InstancesArePerRendererAndLeaveTheSharedMaterialAlone) {
  Material* red = MakeMaterial("Red", {1, 0, 0, 1});
  MeshRenderer* a = MakeMesh("A", "Cube", red);
  MeshRenderer* b = MakeMesh("B", "Cube", red);

  // Has to come before the first call to material(), which makes the instance and so changes this
  // answer.
  EXPECT_FALSE(a->hasMaterialInstances());
  Material* ia = a->material();
  ASSERT_NE(ia, nullptr);
  EXPECT_NE(ia, red);
  EXPECT_EQ(ia->name(), "Red (Instance)");
  EXPECT_EQ(a->material(), ia) << "made once, on first access";
  ia->color = Color::white();

  EXPECT_EQ(red->color, Color(1, 0, 0, 1));
  EXPECT_EQ(a->sharedMaterial(), red);
  EXPECT_EQ(b->DrawMaterial().color, Color(1, 0, 0, 1)) << "b still draws the shared material";
  EXPECT_EQ(a->DrawMaterial().color, Color::white());
  // This call makes b's own instance. It is copied from red and not from ia, so the next line must
  // find red's colour and not the white given to ia.
  EXPECT_NE(b->material(), ia);
  EXPECT_EQ(b->material()->color, Color(1, 0, 0, 1));

  // Replacing the shared list starts over from the new materials, as assigning them does.
  Material* blue = MakeMaterial("Blue", {0, 0, 1, 1});
  // The list is assigned directly and nothing tells the renderer to drop ia, so materials() has to
  // notice the change itself. Slot 1 holds red again and must show the asset's colour, not the
  // earlier white tint.
  a->sharedMaterials = {blue, red};
  ASSERT_EQ(a->materials().size(), 2u);
  EXPECT_EQ(a->materials()[0]->color, Color(0, 0, 1, 1));
  EXPECT_EQ(a->materials()[1]->color, Color(1, 0, 0, 1));

  // A renderer without materials has none to hand out; a missing entry stands in as white.
  MeshRenderer* bare = MakeMesh("Bare", "Cube", nullptr);
  EXPECT_EQ(bare->material(), nullptr);
  EXPECT_EQ(bare->DrawMaterial().color, Color::white());
  // One slot holding null differs from having no slots: there is now an entry to fill, so
  // material() must return an instance.
  bare->sharedMaterials = {nullptr};
  ASSERT_NE(bare->material(), nullptr);
  EXPECT_EQ(bare->material()->color, Color::white());
}

TEST_F(MaterialTest, ACopiedRendererKeepsItsOwnCopyOfTheTint) {
  Material* red = MakeMaterial("Red", {1, 0, 0, 1});
  MeshRenderer* original = MakeMesh("Tank", "Cube", red);
  // Tints only the instance while the asset stays red. A copy that went back to the shared list
  // would therefore show red below, and green proves that the tint came along.
  original->material()->color = Color::green();

  GameObject* copy = Instantiate(original->gameObject());
  auto* cr = copy->GetComponent<MeshRenderer>();
  ASSERT_TRUE(cr->hasMaterialInstances());
  EXPECT_EQ(cr->DrawMaterial().color, Color::green());
  // Writing to the copy and then reading the original would expose an instance shared by both
  // renderers.
  cr->material()->color = Color::blue();
  EXPECT_EQ(original->material()->color, Color::green());
  EXPECT_NE(cr->material(), original->material());

  // The copy's instances are its own: they outlive the object they were copied from.
  DestroyImmediate(&original->gameObject());
  EXPECT_EQ(cr->DrawMaterial().color, Color::blue());
}

TEST_F(MaterialTest, NamedPropertiesFollowTheShader) {
  // Declares one extra property of each kind, so that the table below covers names that exist only
  // through data beside those built into the shader.
  Material* lit = LoadMaterial("materials/Lit", R"({"type":"Material","shader":"Lit","color":[0.2,0.4,0.6,1],
      "emissionColor":[1,0.5,0,1],
      "colors":[{"name":"_RimColor","value":[0,1,0,1]}],
      "floats":[{"name":"_Cutoff","value":0.25}],
      "textures":[{"name":"_DetailMap","texture":"textures/noise","scale":[3,3]}]})");
  Material* unlit = MakeMaterial("Unlit", {0.2f, 0.4f, 0.6f, 1}, "Unlit");
  ASSERT_NE(lit, nullptr);
  ASSERT_NE(unlit, nullptr);

  struct Case {
    const char* name;
    bool onLit, onUnlit;
  };
  // The unlit column is true just for the four names of the main colour and main texture; emission
  // and smoothness belong to Lit, and the extras were declared on the other material.
  const Case cases[] = {{"_Color", true, true},         {"_BaseColor", true, true}, {"_EmissionColor", true, false},
                        {"_BaseMap", true, true},       {"_MainTex", true, true},   {"_Smoothness", true, false},
                        {"_RimColor", true, false},     {"_Cutoff", true, false},   {"_DetailMap", true, false},
                        {"_NoSuchThing", false, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(lit->HasProperty(c.name), c.onLit) << c.name;
    EXPECT_EQ(unlit->HasProperty(c.name), c.onUnlit) << c.name;
  }

  EXPECT_EQ(lit->GetColor("_BaseColor"), lit->color);
  // Written under one alias and read back from the plain field, which shows that the names share a
  // single value and keep no copies.
  lit->SetColor("_Color", Color::red());
  EXPECT_EQ(lit->color, Color::red());
  EXPECT_EQ(lit->GetColor("_EmissionColor"), Color(1, 0.5f, 0, 1));
  EXPECT_EQ(lit->GetColor("_RimColor"), Color::green());
  EXPECT_FLOAT_EQ(lit->GetFloat("_Cutoff"), 0.25f);
  EXPECT_EQ(lit->GetTexture("_DetailMap"), "textures/noise");
  EXPECT_EQ(lit->GetTextureScale("_DetailMap"), Vector2(3, 3));

  // Main texture tiling is reachable by both names and as the plain field.
  lit->SetTextureScale("_BaseMap", {4, 2});
  EXPECT_EQ(lit->mainTextureScale, Vector2(4, 2));
  EXPECT_EQ(lit->GetTextureScale("_MainTex"), Vector2(4, 2));
  lit->SetTextureOffset("_MainTex", {0.5f, 0});
  EXPECT_EQ(lit->mainTextureOffset, Vector2(0.5f, 0));

  // What a material does not have reads as clear and ignores writes.
  unlit->SetColor("_EmissionColor", Color::white());
  // The two queries fall back differently: GetColor gives clear for a property the material lacks,
  // while EffectiveEmission gives black.
  EXPECT_EQ(unlit->GetColor("_EmissionColor"), Color::clear());
  EXPECT_EQ(unlit->EffectiveEmission(), Color::black());
}

TEST_F(MaterialTest, EmissionKeywordGatesTheEmissionColour) {
  Material* m = MakeMaterial("Glow", {1, 1, 1, 1});
  // Red is above 1 so that the later comparison also shows the value passes through unclamped.
  m->emissionColor = {2, 1, 0, 1};
  EXPECT_FALSE(m->IsKeywordEnabled("_EMISSION"));
  EXPECT_EQ(m->EffectiveEmission(), Color::black());

  m->EnableKeyword("_EMISSION");
  m->EnableKeyword("_EMISSION");
  EXPECT_EQ(m->shaderKeywords.size(), 1u) << "enabling twice keeps one entry";
  EXPECT_EQ(m->EffectiveEmission(), Color(2, 1, 0, 1));

  m->DisableKeyword("_EMISSION");
  EXPECT_FALSE(m->IsKeywordEnabled("_EMISSION"));
  EXPECT_EQ(m->EffectiveEmission(), Color::black());
  m->DisableKeyword("_NEVER_SET");  // harmless
}

TEST_F(MaterialTest, DataErrorsNameTheFieldAndUnknownShadersDrawAsLit) {
  try {
    AssetStore::Current().LoadFromText("materials/Bad", R"({"type":"Material","colour":[1,0,0]})", "Bad.json");
    FAIL() << "an unknown field must be reported";
  } catch (const AssetError& e) {
    EXPECT_EQ(e.jsonPath(), "/colour");
  }
  // Capturing starts after the failed load and before the shader name is first resolved, because
  // the number of entries is compared below.
  LogCapture log;
  Material* odd = MakeMaterial("Odd", {1, 1, 1, 1}, "Toon");
  EXPECT_EQ(odd->shaderKind(), ShaderKind::Lit);
  // The repeated call is deliberate: it must give the same kind again without adding a second log
  // entry.
  EXPECT_EQ(odd->shaderKind(), ShaderKind::Lit);
  EXPECT_EQ(log.entries().size(), 1u) << "reported once";
  EXPECT_TRUE(log.Contains("unknown shader 'Toon'"));
}

TEST_F(MaterialTest, ProfilesReadTheirEffectsFromData) {
  auto* profile = dynamic_cast<PostProcessProfile*>(AssetStore::Current().LoadFromText(
      "post/Level", R"({"type":"PostProcessProfile","settings":[
          {"type":"Bloom","intensity":2,"threshold":0.8},
          {"type":"Vignette","active":false,"intensity":0.3}]})",
      "Level.json"));
  ASSERT_NE(profile, nullptr);
  Bloom* bloom = nullptr;
  ASSERT_TRUE(profile->TryGetSettings(bloom));
  EXPECT_FLOAT_EQ(bloom->intensity, 2.f);
  EXPECT_FLOAT_EQ(bloom->threshold, 0.8f);
  ASSERT_NE(profile->TryGetSettings<Vignette>(), nullptr);
  // An inactive effect is still found by its type, so callers have to look at active themselves.
  EXPECT_FALSE(profile->TryGetSettings<Vignette>()->active);
  EXPECT_FLOAT_EQ(profile->TryGetSettings<Vignette>()->intensity, 0.3f);

  auto* empty = dynamic_cast<PostProcessProfile*>(
      AssetStore::Current().LoadFromText("post/Empty", R"({"type":"PostProcessProfile"})", "Empty.json"));
  EXPECT_EQ(empty->TryGetSettings<Bloom>(), nullptr);
  EXPECT_NE(empty->AddSettings<Bloom>(), nullptr);
  // The profile already holds a Bloom from the line above, so adding another must hand back that
  // one instead of a second.
  EXPECT_EQ(empty->AddSettings<Bloom>(), empty->TryGetSettings<Bloom>()) << "one of each kind";

  struct Case {
    const char* json;
    const char* path;
  };
  // Each path goes as deep as the error can be placed: an unknown type points at the type key, a
  // missing type has no key and points at the entry, and an unknown field points at the field.
  const Case bad[] = {{R"({"type":"PostProcessProfile","settings":[{"type":"Blur"}]})", "/settings/0/type"},
                      {R"({"type":"PostProcessProfile","settings":[{"intensity":1}]})", "/settings/0"},
                      {R"({"type":"PostProcessProfile","settings":[{"type":"Bloom","glow":1}]})", "/settings/0/glow"}};
  for (const Case& c : bad) {
    try {
      AssetStore::Current().LoadFromText("post/Bad", c.json, "Bad.json");
      // ADD_FAILURE records the failure and carries on, so the remaining rows still run; FAIL
      // would leave the test at the first one.
      ADD_FAILURE() << c.json << " must be reported";
    } catch (const AssetError& e) {
      EXPECT_EQ(e.jsonPath(), c.path) << c.json;
    }
  }
}

}  // namespace
}  // namespace ih
