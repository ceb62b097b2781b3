#pragma once
// Surface description of a renderer: a shader name, its main colour and texture, named colour, float
// and texture properties, and shader keywords. Loaded as an asset record; a renderer works on its own
// copies (instances) so that tinting one object never tints every other object sharing the asset.
//
//   {"type": "Material", "shader": "Lit", "color": [0.8, 0.1, 0.1, 1],
//    "emissionColor": [2, 1, 0.2, 1], "keywords": ["_EMISSION"],
//    "mainTexture": "textures/checker", "mainTextureScale": [4, 4]}
//
// Shaders and the properties they have:
//   Lit      _Color/_BaseColor, _EmissionColor, _BaseMap/_MainTex, _Smoothness, _Metallic
//   Unlit    _Color/_BaseColor, _BaseMap/_MainTex (drawn flat, ignoring the light)
//   Particle, ParticleAdditive   _Color/_BaseColor, _BaseMap/_MainTex (billboards and ribbons)
// "_EMISSION" gates the emission colour when drawing. Extra named properties may be declared in data
// ("colors", "floats", "textures"); any shader has those.
#include <string>
#include <vector>

#include "engine/assets/Resources.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace ih {

enum class ShaderKind { Lit, Unlit, Particle, ParticleAdditive };

struct MaterialColor {
  std::string name;
  Color value = Color::white();
};
struct MaterialFloat {
  std::string name;
  float value = 0.f;
};
struct MaterialTexture {
  std::string name;
  std::string texture;  // path under assets/, no extension needed
  Vector2 scale{1, 1};
  Vector2 offset{0, 0};
};

class Material : public AssetRecord {
 public:
  std::string shader = "Lit";
  Color color = Color::white();
  Color emissionColor = Color::black();  // only Lit materials have it
  std::string mainTexture;
  Vector2 mainTextureScale{1, 1};
  Vector2 mainTextureOffset{0, 0};
  float smoothness = 0.5f;
  float metallic = 0.f;
  std::vector<std::string> shaderKeywords;
  std::vector<MaterialColor> colors;
  std::vector<MaterialFloat> floats;
  std::vector<MaterialTexture> textures;

  Material() = default;
  Material(std::string shaderName, Color mainColor);

  // Unknown shader names draw as Lit (reported once per material).
  ShaderKind shaderKind() const;

  // Whether the shader (or the data) declares the property, of any kind.
  bool HasProperty(const std::string& name) const;
  bool HasColor(const std::string& name) const;
  // Properties the material does not have read as clear (0, 0, 0, 0) / 0 / {1,1}; setting one is ignored.
  Color GetColor(const std::string& name) const;
  void SetColor(const std::string& name, Color c);
  float GetFloat(const std::string& name) const;
  void SetFloat(const std::string& name, float v);
  std::string GetTexture(const std::string& name) const;
  void SetTexture(const std::string& name, const std::string& path);
  Vector2 GetTextureScale(const std::string& name) const;
  void SetTextureScale(const std::string& name, Vector2 scale);
  Vector2 GetTextureOffset(const std::string& name) const;
  void SetTextureOffset(const std::string& name, Vector2 offset);

  void EnableKeyword(const std::string& keyword);
  void DisableKeyword(const std::string& keyword);
  bool IsKeywordEnabled(const std::string& keyword) const;

  // What drawing uses: the emission colour when the shader has one and "_EMISSION" is on, else black.
  Color EffectiveEmission() const;

  // A copy owned by the caller, named "<name> (Instance)".
  std::unique_ptr<Material> CreateInstance() const;
  // The material that stands in for a missing one: Lit, white.
  static const Material& Default();

 private:
  MaterialColor* FindExtraColor(const std::string& name);
  const MaterialColor* FindExtraColor(const std::string& name) const;
  MaterialFloat* FindExtraFloat(const std::string& name);
  const MaterialFloat* FindExtraFloat(const std::string& name) const;
  MaterialTexture* FindExtraTexture(const std::string& name);
  const MaterialTexture* FindExtraTexture(const std::string& name) const;
  bool IsMainColor(const std::string& name) const;
  bool IsMainTexture(const std::string& name) const;

  mutable bool warnedShader_ = false;
};

}  // namespace ih
