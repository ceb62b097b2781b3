#pragma once
// The world's tween engine: pooled tween records, the per-frame pass and everything the handles do.
// Game code uses Tween.h; this header is for the engine and tests.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/World.h"
#include "engine/tween/Tween.h"

namespace ih {

class TweenSystem final : public WorldSystem {
 public:
  explicit TweenSystem(World& world);
  ~TweenSystem() override;
  TweenSystem(const TweenSystem&) = delete;
  TweenSystem& operator=(const TweenSystem&) = delete;

  // The current world's engine; null (with an error logged) when there is no world.
  static TweenSystem* Current();

  void OnAfterUpdateRoutines() override;

  Tween Create(TweenValue kind, TweenReader read, TweenWriter write, const float* from, const float* to,
               float seconds, Object* target);
  TweenSequence CreateSequence();

  int Kill(Object* target, bool complete);
  int KillAll(bool complete);
  bool IsTweening(Object* target) const;
  int activeCount() const;    // live top-level tweens and sequences
  size_t pooledCount() const;  // records ever made (live or free)

  // ---- what the handles call
  enum class Shape : uint8_t { Plain, Jump, Punch, Shake, Call, Sequence };
  struct ShapeParams {
    float a = 0, b = 0, c = 0;  // jump: power, jumps; punch: vibrato, elasticity; shake: vibrato, randomness, fade
  };
  Tween CreateShaped(Shape shape, TweenValue kind, TweenReader read, TweenWriter write, const float* to,
                     float seconds, Object* target, ShapeParams params, const float* from = nullptr);

  static TweenSystem* Resolve(uint32_t serial);
  struct Record;
  Record* Find(uint32_t index, uint32_t generation);
  const Record* Find(uint32_t index, uint32_t generation) const;

  void SetEase(Record& r, Ease e, float parameter, float period);
  void SetCurve(Record& r, const AnimationCurve& c);
  void SetDelay(Record& r, float seconds);
  void SetLoops(Record& r, int loops, LoopType type);
  void KillRecord(Record& r, bool complete);
  void SetPaused(Record& r, bool paused);
  float Elapsed(const Record& r) const;
  float Duration(const Record& r) const;
  bool AddWaiter(Record& r, RoutinePromise& p);
  enum class ItemKind : uint8_t { Append, Join, Insert };
  void AddToSequence(Record& seq, ItemKind how, float at, Tween t);
  void AddInterval(Record& seq, float seconds);
  void AddCallback(Record& seq, float at, bool append, std::function<void()> fn);

  struct SequenceItem {
    float at = 0;
    uint32_t child = kNone;  // record index, or kNone for a callback
    std::function<void()> callback;
  };

  struct Record {
    uint32_t generation = 1;
    uint32_t index = 0;
    uint32_t parent = kNone;  // owning sequence
    bool alive = false;
    bool pooled = false;  // on the free list
    bool started = false;
    bool paused = false;
    bool realtime = false;
    bool relative = false;
    bool fixedFrom = false;
    bool useCurve = false;
    bool endReached = false;  // for sequence children: the end was crossed going forwards
    Shape shape = Shape::Plain;
    TweenValue kind = TweenValue::None;
    Ease ease = Ease::OutQuad;
    LoopType loopType = LoopType::Restart;
    float easeParameter = 0, easePeriod = 0;
    float duration = 0, delay = 0;
    int loops = 1;
    int renderedLoop = 0;
    uint64_t createdFrame = 0;
    double elapsed = 0;  // on its own clock, from creation, delay included
    float from[4] = {}, to[4] = {}, end[4] = {};
    ShapeParams params;
    // shake: the segment being played and its two end offsets (degrees)
    int segment = -1;
    float segFrom[3] = {}, segTo[3] = {};
    Vector3 shakeDir;
    bool hasTarget = false;
    Ref<Object> target;
    int waiters = 0;
    AnimationCurve curve;
    TweenReader read;
    TweenWriter write;
    std::function<void()> onStart, onUpdate, onComplete;
    // sequences
    std::vector<SequenceItem> items;
    float lastStart = 0;  // where Join places the next tween
    float playhead = -1;  // -1 before the first render, so callbacks at 0 fire
  };

  static constexpr uint32_t kNone = 0xffffffffu;

 private:
  static constexpr uint32_t kBlock = 64;
  enum class End : uint8_t { Killed, Completed, Silent };

  Record& At(uint32_t i) { return blocks_[i / kBlock][i % kBlock]; }
  const Record& At(uint32_t i) const { return blocks_[i / kBlock][i % kBlock]; }
  Record& Allocate();
  void Pass(bool realtime, float dt, uint64_t frame);
  void Compact();
  void Recycle(Record& r);

  bool TargetGone(const Record& r) const { return r.hasTarget && !r.target; }
  // Moves the record's clock to `t` (from its creation, delay included), starting, updating,
  // looping and completing it on the way. False when the record died meanwhile.
  bool Goto(Record& r, double t);
  bool Start(Record& r);
  bool Render(Record& r, float t);
  bool Read(Record& r, float* out);
  bool Write(Record& r, const float* in);
  float EaseOf(const Record& r, float t) const;
  bool RenderSequence(Record& seq, float head);
  void ComputeValue(Record& r, float eased, float* out);
  void ShakeValue(Record& r, float t, float* out);
  float SequenceSpan(const Record& child) const;
  void Finish(Record& r, End how);
  void WakeWaiters(uint32_t index, uint32_t generation, bool completed);
  // Runs a callback moved out of its slot, so it may reassign the slot or kill its own tween; `keep`
  // puts it back afterwards. False when the record died meanwhile.
  bool Call(Record& r, std::function<void()> Record::*slot, bool keep);
  bool Invoke(Record& r, const char* what, const std::function<void()>& fn);
  void Failed(Record& r, uint32_t generation);
  bool Alive(const Record& r, uint32_t generation) const { return r.alive && r.generation == generation; }

  World& world_;
  uint32_t serial_;
  std::vector<std::unique_ptr<Record[]>> blocks_;
  uint32_t recordCount_ = 0;
  std::vector<uint32_t> active_;  // top-level records in creation order; dead ones until compacted
  std::vector<uint32_t> free_;
  struct Waiter {
    uint32_t index, generation;
    std::shared_ptr<RoutineToken> token;
  };
  std::vector<Waiter> waiterList_;
};

}  // namespace ih
