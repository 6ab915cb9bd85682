// The cost of one undoable command (PrepareUndo, change one property of one record,
// EndPrepareUndo) on trees of 10,000 to 1,000,000 records, against a plain deep copy of the
// same tree measured in the same run; the same command with a partial prepare; and what the
// history keeps per command.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "Share/project/uUIStateObjects.h"
#include "Share/undo/UndoClasses.h"

namespace sharert {
namespace {

// A record the size of a typical budget line: codes, a name that does not fit in a short
// string buffer, quantities and prices, a flag.
class TBenchLeaf : public TBaseUndoObject {
  SHARERT_UNDO_CLASS(TBenchLeaf, TBaseUndoObject)
public:
  std::string Code, Name, Unit;
  double Qty = 0, Price = 0;
  int32_t Kind = 0;
  bool Flag = false;
  static void DeclareProperties(TPropDeclarer<TBenchLeaf>& d) {
    d.Prop("Code", &TBenchLeaf::Code);
    d.Prop("Name", &TBenchLeaf::Name);
    d.Prop("Unit", &TBenchLeaf::Unit);
    d.Prop("Qty", &TBenchLeaf::Qty);
    d.Prop("Price", &TBenchLeaf::Price);
    d.Prop("Kind", &TBenchLeaf::Kind);
    d.Prop("Flag", &TBenchLeaf::Flag);
  }
  TBaseUndoObject* DoClone() const override { return new TBenchLeaf(*this); }
};

#define BENCH_CHILDREN_ITEM(L) L(LeafList)
class TBenchItem : public TBenchLeaf {
  SHARERT_UNDO_CLASS(TBenchItem, TBenchLeaf)
  SHARERT_CHILD_LISTS(TBenchItem, BENCH_CHILDREN_ITEM, "Error ListIndex", "TBenchItem no such list")
public:
  std::unique_ptr<TBaseUndoObjectList> Leaves = std::make_unique<TBaseUndoObjectList>();
  TBenchItem() = default;
  TBenchItem(const TBenchItem& o) : TBenchLeaf(o) { CloneListInto(*o.Leaves, *Leaves); }
  TBaseUndoObjectList* LeafList() const { return Leaves.get(); }
  TBaseUndoObject* DoClone() const override { return new TBenchItem(*this); }
};

#define BENCH_CHILDREN_PROJECT(L) L(StateList) L(ItemList)
class TBenchProject : public TUndoProject {
  SHARERT_UNDO_CLASS(TBenchProject, TUndoProject)
  SHARERT_CHILD_LISTS(TBenchProject, BENCH_CHILDREN_PROJECT, "Error ListIndex", "TBenchProject no such list")
public:
  std::unique_ptr<TBaseUndoObjectList> State = std::make_unique<TBaseUndoObjectList>();
  std::unique_ptr<TBaseUndoObjectList> Items = std::make_unique<TBaseUndoObjectList>();
  TBenchProject() = default;
  TBenchProject(const TBenchProject& o) : TUndoProject(o) {
    CloneListInto(*o.State, *State);
    CloneListInto(*o.Items, *Items);
  }
  TBaseUndoObjectList* StateList() const { return State.get(); }
  TBaseUndoObjectList* ItemList() const { return Items.get(); }
  TBaseUndoObject* DoClone() const override { return new TBenchProject(*this); }
};

void Fill(TBenchLeaf& r, int i) {
  r.Code = std::to_string(100000 + i);
  r.Name = "现浇混凝土 C30 构件 " + std::to_string(i);
  r.Unit = "m3";
  r.Qty = i * 0.5;
  r.Price = 300 + i % 97;
  r.Kind = i % 7;
}

// Records in all: one view state, items, and nine leaves per item.
std::unique_ptr<TBenchProject> MakeProject(int records) {
  auto p = std::make_unique<TBenchProject>();
  p->State->Add(new TUIState);
  int made = 1, i = 0;
  while (made < records) {
    auto* item = new TBenchItem;
    Fill(*item, i++);
    ++made;
    for (int j = 0; j < 9 && made < records; ++j, ++made) {
      auto* leaf = new TBenchLeaf;
      Fill(*leaf, i++);
      item->Leaves->Add(leaf);
    }
    p->Items->Add(item);
  }
  return p;
}

TBenchLeaf* SomeLeaf(TBenchProject& p) {
  auto* item = static_cast<TBenchItem*>(p.Items->GetItem(p.Items->Count() / 2));
  return static_cast<TBenchLeaf*>(item->Leaves->GetItem(0));
}

// Baseline: a plain deep copy of the tree, and freeing it.
void BM_DeepCopy(benchmark::State& state) {
  auto p = MakeProject(int(state.range(0)));
  for (int warm = 0; warm < 2; ++warm) std::unique_ptr<TBaseUndoObject>(p->Clone());
  for (auto _ : state) {
    std::unique_ptr<TBaseUndoObject> copy(p->Clone());
    benchmark::DoNotOptimize(copy.get());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void Command(TBenchProject& p, TBenchLeaf* leaf, int n, bool partial) {
  TUndoManager* m = p.UndoManager();
  // A partial prepare names the top-level records it covers; their subtrees come with them.
  if (partial) m->PreparedObjects.Add(static_cast<TBaseUndoObject*>(p.Items->GetItem(p.Items->Count() / 2)));
  m->PrepareUndo(&p, "edit", partial);
  leaf->Qty = n;
  m->EndPrepareUndo();
}

void RunCommand(benchmark::State& state, bool partial) {
  auto p = MakeProject(int(state.range(0)));
  TBenchLeaf* leaf = SomeLeaf(*p);
  int n = 0;
  for (int warm = 0; warm < 2; ++warm) Command(*p, leaf, ++n, partial);
  for (auto _ : state) Command(*p, leaf, ++n, partial);
  // What the history holds per command: property pairs and record copies.
  TUndoManager* m = p->UndoManager();
  size_t props = 0, copies = 0;
  for (auto& op : m->History)
    for (auto& oo : op->ObjectOperations) {
      props += oo->PropStorages.size();
      for (auto& l : oo->StorageLists)
        for (auto& s : l->Items) copies += s->Obj ? 1 : 0;
    }
  state.counters["props_per_cmd"] = double(props) / double(m->History.size());
  state.counters["copies_per_cmd"] = double(copies) / double(m->History.size());
  state.counters["ids"] = double(m->ObjectIds.size());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Command(benchmark::State& state) { RunCommand(state, false); }
void BM_CommandPartial(benchmark::State& state) { RunCommand(state, true); }

BENCHMARK(BM_DeepCopy)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_Command)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_CommandPartial)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
}  // namespace sharert
