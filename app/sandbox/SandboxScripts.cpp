// Behaviours of the Sandbox scene (ironhold --scene Sandbox), the engine's playground: an agent that
// walks between waypoints and a colour cycle a UI button drives. They say what they do on the log so a
// headless run shows the scene working.
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Renderer.h"

namespace ih {

// Sends its object's navigation agent to each waypoint in turn, round and round.
class SandboxPatrol : public Behaviour {
 public:
  std::vector<Ref<Transform>> waypoints;
  float arriveDistance = 0.6f;

  void Start() override {
    agent_ = GetComponent<NavMeshAgent>();
    if (!agent_) Log::Warning(Str("SandboxPatrol on '", gameObject().name(), "' has no NavMeshAgent"));
  }

  void Update() override {
    if (!agent_ || waypoints.empty()) return;
    if (!sent_) {
      Send();
      return;
    }
    if (agent_->pathPending() || agent_->remainingDistance() > arriveDistance) return;
    const Transform* reached = waypoints[next_].get();
    Log::Info(Str("sandbox: ", gameObject().name(), " reached ", reached ? reached->gameObject().name() : "?"));
    next_ = (next_ + 1) % waypoints.size();
    Send();
  }

 private:
  void Send() {
    const Transform* w = waypoints[next_].get();
    sent_ = w && agent_->SetDestination(w->position());
    if (!sent_) next_ = (next_ + 1) % waypoints.size();
  }
  NavMeshAgent* agent_ = nullptr;
  size_t next_ = 0;
  bool sent_ = false;
};

IH_COMPONENT(SandboxPatrol, Behaviour) {
  t.Field("waypoints", &SandboxPatrol::waypoints);
  t.Field("arriveDistance", &SandboxPatrol::arriveDistance);
}

// Gives a renderer the next colour of its list each time NextColor is called (a button's onClick).
class SandboxColorCycle : public Behaviour {
 public:
  Ref<Renderer> target;
  std::vector<Color> colors;

  void NextColor() {
    if (!target || colors.empty()) return;
    Material* m = target->material();
    if (!m) return;
    const Color& c = colors[clicks_++ % colors.size()];
    m->color = c;
    Log::Info(Str("sandbox: ", target->gameObject().name(), " is now ", c));
  }

 private:
  size_t clicks_ = 0;
};

IH_COMPONENT(SandboxColorCycle, Behaviour) {
  t.Field("target", &SandboxColorCycle::target);
  t.Field("colors", &SandboxColorCycle::colors);
  t.Method("NextColor", &SandboxColorCycle::NextColor);
}

}  // namespace ih
