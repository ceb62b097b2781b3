#pragma once
// Plays an AnimatorController on its object: parameters set by game code, one state machine per layer
// advanced every frame in Update order, clip events that call a method by name on the behaviours of the
// same object, and the optional pose tracks of simple figures. Nothing is skinned.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace ih {

// UnscaledTime keeps playing while the game is paused (time scale 0), for menus.
enum class AnimatorUpdateMode { Normal, UnscaledTime };

class Animator : public Behaviour {
 public:
  Ref<AnimatorController> controller;
  float speed = 1;  // playback rate of every layer; 0 freezes, below 0 counts as 0
  bool applyRootMotion = false;  // a flag for game code; no clip moves the object itself
  AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;

  // Parameters by name. An unknown name, or one of another kind, logs a warning once per name and does
  // nothing (getters return 0 or false). GetBool reads triggers too.
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;
  void SetInteger(std::string_view name, int value);
  int GetInteger(std::string_view name) const;
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  // A trigger stays set until a transition that tests it fires, or until it is reset.
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool HasParameter(std::string_view name) const;
  // The controller's parameters; empty without a controller.
  const std::vector<AnimatorControllerParameter>& parameters() const;

  int layerCount() const;
  const std::string& GetLayerName(int layer) const;
  int GetLayerIndex(std::string_view name) const;  // -1 when there is none
  // Weights are clamped to 0..1. A layer at weight 0 still runs its state machine but fires no events
  // and poses nothing.
  void SetLayerWeight(int layer, float weight);
  float GetLayerWeight(int layer) const;

  // Empty for a layer without states or an animator without a controller.
  const std::string& GetCurrentStateName(int layer) const;
  bool IsInState(int layer, std::string_view stateName) const;
  // Whole passes played plus the fraction of the current one; a clip that does not loop goes past 1 too.
  float GetCurrentNormalizedTime(int layer) const;
  // A transition with a duration has fired and the old state is still playing.
  bool IsInTransition(int layer) const;
  // Straight into a state, no transition, at a normalised time in 0..1.
  void Play(std::string_view stateName, int layer = 0, float normalizedTime = 0);
  // Back to the controller's defaults: parameter values, default states and layer weights.
  void Rebind();

  void Update() override;

 private:
  struct Value {
    float f = 0;
    int i = 0;
    bool b = false;  // bools and triggers
  };
  struct LayerRun {
    int state = -1;
    int loops = 0;
    float time = 0;  // fraction of the current pass
    float weight = 1;
    int pending = -1;  // target of a transition waiting out its duration
    float pendingLeft = 0;
    float pendingOffset = 0;
  };

  void Advance(float seconds);
  bool Bind() const;  // follows a changed controller; true when one is playing
  void Reset() const;
  int Param(std::string_view name, unsigned kinds, const char* use) const;
  bool ValidLayer(int layer) const;  // or a warning
  bool FirstWarning(char kind, std::string_view name) const;
  static void Enter(LayerRun& run, int state, float normalizedTime);
  bool Ready(const AnimatorGraph::Transition& t, const LayerRun& run) const;
  void EvaluateTransitions(const AnimatorGraph::Layer& layer, LayerRun& run);
  bool FireEvents(const AnimatorGraph::State& s, float from, float to, const Ref<Animator>& self, unsigned generation);
  void Dispatch(const AnimatorGraph::Event& e, const AnimatorGraph::State& s, const Ref<Animator>& self);
  void Pose(const AnimatorGraph& graph, const LayerRun& run, const AnimatorGraph::Layer& layer);

  // Built lazily from the controller, so setting a parameter before the first frame works.
  mutable const AnimatorController* boundController_ = nullptr;
  mutable std::shared_ptr<const AnimatorGraph> graph_;
  mutable std::vector<Value> values_;
  mutable std::vector<LayerRun> layers_;
  // The transforms the graph's tracks move, each once, with its pose when bound: the first layer to move
  // one in a frame blends from that rest pose, later layers blend over what the earlier ones wrote.
  struct Bone {
    Ref<Transform> transform;
    Vector3 restPosition;
    Quaternion restRotation;
    unsigned positionStamp = 0, rotationStamp = 0;
  };
  mutable std::vector<Bone> bones_;
  mutable std::vector<int> trackBones_;  // per track of the graph; -1 when its child is missing
  unsigned frameStamp_ = 0;
  mutable AnimatorWarnings warnings_;                // while no controller plays
  mutable unsigned generation_ = 0;  // moves when the states change from outside the frame's update
};

}  // namespace ih
