/*
 * Builds a one-line snapshot of the town and logs it twice. Describe reads the purse, the
 * construction sites, the permanent containers and both kinds of money pile from the scene,
 * changing nothing. Start defers the first log through a coroutine, while OnApplicationQuit writes
 * the second directly.
 */
#include "arcade/main/TownReport.h"

#include <map>
#include <sstream>

#include "arcade/base/ConstructorBase.h"
#include "arcade/base/ProductContainerBase.h"
#include "arcade/main/MoneyStackerGeneric.h"
#include "arcade/main/MoneyStackerPerformance.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/CurrentGame.h"

namespace ih {

IH_COMPONENT(TownReport, Behaviour) {}

std::string TownReport::Describe() {
  std::ostringstream out;
  out << "money " << CurrentGame::money() << "; built";
  int built = 0;
  // The count doubles as the separator switch: the first name follows a space, later ones a comma.
  for (ConstructorBase* site : FindObjectsOfType<ConstructorBase>(true))
    if (site->isBuilt()) out << (built++ ? ", " : " ") << site->gameObject().name();
  if (!built) out << " nothing";
  for (ProductContainerBase* c : FindObjectsOfType<ProductContainerBase>()) {
    // Containers that have not started, or that are not saved, are left out.
    if (!c->isPermanent || !c->started()) continue;
    // The map sorts by name, so equal contents print alike whatever order the items were stacked
    // in. Items without a definition are not counted, and a container with only those reads as
    // empty.
    std::map<std::string, int> counts;
    for (const auto& item : c->products)
      if (item && item->definition) ++counts[item->definition->name()];
    out << "; " << c->storageKey();
    if (counts.empty()) out << " empty";
    for (const auto& [name, n] : counts) out << " " << n << " " << name;
  }
  for (MoneyStackerGeneric* pile : FindObjectsOfType<MoneyStackerGeneric>())
    if (pile->started()) out << "; " << pile->gameObject().name() << " " << pile->totalMoney();
  for (MoneyStackerPerformance* pile : FindObjectsOfType<MoneyStackerPerformance>())
    if (pile->started()) out << "; " << pile->gameObject().name() << " " << pile->totalMoney;
  return out.str();
}

void TownReport::Start() { StartCoroutine(StartReportCR()); }

Routine TownReport::StartReportCR() {
  // At the end of the first frame: the saved pads have built their sites again, and nothing has changed
  // hands yet.
  co_await Wait::EndOfFrame();
  Log::Info(Str("town at start: ", Describe()));
}

void TownReport::OnApplicationQuit() { Log::Info(Str("town at quit: ", Describe())); }

}  // namespace ih
