#include "uHeldBackHost.h"

namespace vconvert {

void THeldBackHost::AddLogLine(std::u16string_view aLine) {
  if (!fHolding)
    return fHost.AddLogLine(aLine);
  fHeld.push_back({TTold::TKind::tkLine, std::u16string(aLine), {}, {}});
}

void THeldBackHost::TargetFound(const TFoundTarget& aTarget) {
  if (!fHolding)
    return fHost.TargetFound(aTarget);
  fHeld.push_back({TTold::TKind::tkTarget, std::u16string(aTarget.OldTarget), aTarget,
                   std::u16string(aTarget.NewTarget)});
}

void THeldBackHost::TargetRowsCounted(int32_t aTarget, int32_t aCount) {
  if (!fHolding)
    return fHost.TargetRowsCounted(aTarget, aCount);
  TTold told{TTold::TKind::tkRowCount, {}, {}, {}};
  told.Target.Number = aTarget;
  told.RowCount = aCount;
  fHeld.push_back(std::move(told));
}

void THeldBackHost::TellHeldBack() {
  fHolding = false;
  std::vector<TTold> held = std::move(fHeld);
  fHeld.clear();
  for (TTold& told : held)
    switch (told.Kind) {
    case TTold::TKind::tkLine:
      fHost.AddLogLine(told.Text);
      break;
    case TTold::TKind::tkTarget:
      told.Target.OldTarget = told.Text;
      told.Target.NewTarget = told.NewTarget;
      fHost.TargetFound(told.Target);
      break;
    case TTold::TKind::tkRowCount:
      fHost.TargetRowsCounted(told.Target.Number, told.RowCount);
      break;
    }
}

void THeldBackHost::DropHeldBack() {
  fHolding = false;
  fHeld.clear();
}

} // namespace vconvert
