// A run's host with what the run tells it held back while the run works ahead of its order: the
// rows of an old project are converted while the file still loads, but the host hears of the
// dictionary, languages and targets found only once the load has succeeded, as from a run that
// loads first. Questions, progress and the clock pass straight through.
#pragma once

#include "vconvert/uConversionHost.h"

#include <string>
#include <vector>

namespace vconvert {

class THeldBackHost final : public IConversionHost {
public:
  explicit THeldBackHost(IConversionHost& aHost) : fHost(aHost) {}

  // From now on log lines, found targets and row counts wait.
  void HoldBack() { fHolding = true; }
  // Stops holding back and tells what waited, in its order.
  void TellHeldBack();
  // Stops holding back and drops what waited: a load that failed tells nothing of it.
  void DropHeldBack();

  std::optional<std::u16string> AskOldProjectPath() override { return fHost.AskOldProjectPath(); }
  void ClearLog() override { fHost.ClearLog(); }
  void AddLogLine(std::u16string_view aLine) override;
  void TargetsCleared() override { fHost.TargetsCleared(); }
  void TargetFound(const TFoundTarget& aTarget) override;
  void TargetRowsCounted(int32_t aTarget, int32_t aCount) override;
  std::optional<std::u16string> AskOutputPath(const std::u16string& aProposal) override {
    return fHost.AskOutputPath(aProposal);
  }
  void ProjectSaved(const std::u16string& aPath) override { fHost.ProjectSaved(aPath); }
  uint32_t TickCount() override { return fHost.TickCount(); }
  void ProcessMessages() override { fHost.ProcessMessages(); }
  bool ShowsProgress() const override { return fHost.ShowsProgress(); }
  void ShowProgress(TRunStage aStage, int64_t aDone, int64_t aTotal) override {
    fHost.ShowProgress(aStage, aDone, aTotal);
  }

private:
  // One thing told while held back; the views of a found target point into the texts here.
  struct TTold {
    enum class TKind { tkLine, tkTarget, tkRowCount } Kind;
    std::u16string Text;
    TFoundTarget Target;
    std::u16string NewTarget;
    int32_t RowCount = 0;
  };

  IConversionHost& fHost;
  bool fHolding = false;
  std::vector<TTold> fHeld;
};

} // namespace vconvert
