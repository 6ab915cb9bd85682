// `sharert project`: the unit-project model without files: the table registry, generated
// sample projects and an undo round trip on one.
#include <chrono>
#include <ostream>

#include "Cli.h"
#include "Share/project/uProjectData.h"
#include "Share/project/uSampleProject.h"

namespace sharert::cli {
namespace {

const char* kUsage =
    "usage: sharert project tables [--json]\n"
    "       sharert project sample [--seed N] [--items N] [--json]\n"
    "       sharert project undo [--seed N] [--items N]\n"
    "  tables  the storage tables of a unit project: name, record class, list property\n"
    "  sample  generate a sample project and count what it holds\n"
    "  undo    generate a sample project, run three undoable commands, undo and redo them\n";

int Tables(const Args& args, std::ostream& out) {
  args.Expect(1, 1);
  args.Allow({"--json"});
  TPrjTableList& t = Prj_Tables();
  const bool json = args.Has("--json");
  if (json) out << "[";
  for (int32_t i = 0; i < t.Count(); ++i) {
    TPrjTable* tab = t.Rows(i);
    std::string cls = tab->ClassType ? tab->ClassType->Name : "";
    if (json)
      out << (i ? "," : "") << "\n  {\"table\": " << JsonString(tab->TableName) << ", \"class\": " << JsonString(cls)
          << ", \"list\": " << JsonString(tab->ListPropName) << "}";
    else
      out << tab->TableName << "\t" << cls << "\t" << (tab->IsDetail() ? "(detail)" : tab->ListPropName) << "\n";
  }
  if (json) out << "\n]\n";
  return 0;
}

int32_t ItemsArg(const Args& args) {
  long long n = args.IntValue("--items", 2000);
  if (n < 3 || n > 1000000) throw UsageError("--items must be between 3 and 1000000");
  return int32_t(n);
}

uint64_t SeedArg(const Args& args) {
  long long n = args.IntValue("--seed", 1);
  if (n < 0) throw UsageError("--seed must not be negative");
  return uint64_t(n);
}

int Sample(const Args& args, std::ostream& out) {
  args.Expect(1, 1);
  args.Allow({"--seed", "--items", "--json"});
  TProjectData prj;
  TSampleCounts n = MakeSampleProject(prj, SeedArg(args), ItemsArg(args));
  const std::pair<const char*, int64_t> rows[] = {
      {"sections", n.Sections},       {"bill_items", n.BillItems}, {"quota_items", n.QuotaItems},
      {"compositions", n.Compositions}, {"resources", n.Resources}, {"mix_ratios", n.MixRatios},
      {"fee_files", n.FeeFiles},      {"fees", n.Fees},            {"records", n.Records}};
  if (args.Has("--json")) {
    out << "{\"name\": " << JsonString(prj.PrjInfo()->PrjName);
    for (const auto& [k, v] : rows) out << ", \"" << k << "\": " << v;
    out << "}\n";
  } else {
    out << "project: " << prj.PrjInfo()->PrjName << "\n";
    for (const auto& [k, v] : rows) out << k << ": " << v << "\n";
  }
  return 0;
}

int Undo(const Args& args, std::ostream& out) {
  args.Expect(1, 1);
  args.Allow({"--seed", "--items"});
  TProjectData prj;
  MakeSampleProject(prj, SeedArg(args), ItemsArg(args));
  TUndoManager& m = *prj.UndoManager();
  std::unique_ptr<TBaseUndoObject> start(prj.Clone());
  auto run = [&](const char* caption, const std::function<void()>& body) {
    auto t0 = std::chrono::steady_clock::now();
    m.PrepareUndo(&prj, caption);
    body();
    m.EndPrepareUndo();
    auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    out << "command \"" << caption << "\": " << ms << " ms\n";
  };
  TXMJJList& items = *prj.XMJJList();
  run("改工程量", [&] { static_cast<TXMJJ*>(items.GetItem(items.Count() / 2))->GCL += 10; });
  run("删除分部", [&] { items.DeleteXMJJ(static_cast<TXMJJ*>(items.GetItem(0))); });
  run("调整费率", [&] {
    auto* fee = static_cast<TFee*>(static_cast<TFeeMng*>(prj.FeeMngList()->GetItem(0))->FeeList()->GetItem(4));
    fee->SetTariff(fee->Tariff() + 1);
  });
  std::unique_ptr<TBaseUndoObject> end(prj.Clone());
  while (m.CanUndo()) m.Undo();
  bool undone = SameUndoTree(prj, *start);
  while (m.CanRedo()) m.Redo();
  bool redone = SameUndoTree(prj, *end);
  out << "undo restores the start: " << (undone ? "yes" : "NO") << "\n";
  out << "redo restores the end: " << (redone ? "yes" : "NO") << "\n";
  return undone && redone ? 0 : 1;
}

int Run(const std::vector<std::string>& words, std::ostream& out) {
  Args args(words, {"--seed", "--items"});
  if (args.Count() == 0) throw UsageError("a command is needed");
  const std::string& cmd = args.At(0);
  if (cmd == "tables") return Tables(args, out);
  if (cmd == "sample") return Sample(args, out);
  if (cmd == "undo") return Undo(args, out);
  throw UsageError("unknown command: " + cmd);
}

const bool registered =
    RegisterGroup({"project", "the unit-project model: table registry, sample projects, undo", kUsage, Run});

}  // namespace
}  // namespace sharert::cli
