#include "Share/core/uKvnDefine.h"

#include "Share/core/uCommon.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace sharert;

TEST(SortList, FindSortsOnceAfterChanges) {
  TSortList l;
  EXPECT_EQ(l.Find(nullptr), -1);
  EXPECT_TRUE(l.Sorted());  // an empty list is sorted

  int v[6];
  for (int i : {3, 0, 5, 1}) l.Add(&v[i]);
  EXPECT_FALSE(l.Sorted());
  EXPECT_EQ(l.Find(&v[5]), 3);
  EXPECT_TRUE(l.Sorted());
  EXPECT_EQ(l.Items(0), &v[0]);
  EXPECT_EQ(l.Find(&v[2]), -1);

  l.Delete(0);  // a deletion keeps the order
  EXPECT_TRUE(l.Sorted());
  EXPECT_EQ(l.Find(&v[1]), 0);

  l.Add(&v[2]);  // an insertion ends it; the next Find sorts again
  EXPECT_FALSE(l.Sorted());
  EXPECT_EQ(l.Find(&v[2]), 1);
  EXPECT_EQ(l.Extract(&v[2]), &v[2]);
  EXPECT_FALSE(l.Sorted());
  EXPECT_EQ(l.Find(&v[2]), -1);
  l.Exchange(0, 2);  // a swap ends it too
  EXPECT_FALSE(l.Sorted());
  EXPECT_EQ(l.Find(&v[5]), 2);
  l.Add(nullptr);
  EXPECT_EQ(l.Find(nullptr), 0);
  EXPECT_THROW(l.Items(9), Exception);
}

namespace {

// A tree grid that records its nodes as text: "label(child,child)" per top-level node.
struct FakeNode : ITreeGridNode {
  std::string label;
  std::vector<std::unique_ptr<FakeNode>> kids;
  ~FakeNode() override {  // iterative, for the deep chain
    std::vector<std::unique_ptr<FakeNode>> pending = std::move(kids);
    while (!pending.empty()) {
      std::unique_ptr<FakeNode> n = std::move(pending.back());
      pending.pop_back();
      for (auto& k : n->kids) pending.push_back(std::move(k));
      n->kids.clear();
    }
  }
  ITreeGridNode* AddChild() override {
    kids.push_back(std::make_unique<FakeNode>());
    return kids.back().get();
  }
  std::string Text() const {
    std::string s = label;
    if (!kids.empty()) {
      s += "(";
      for (size_t i = 0; i < kids.size(); ++i) s += (i ? "," : "") + kids[i]->Text();
      s += ")";
    }
    return s;
  }
};

struct FakeGrid : ITreeGrid {
  std::vector<std::unique_ptr<FakeNode>> top;
  int updates = 0, clears = 0;
  ITreeGridNode* Add() override {
    top.push_back(std::make_unique<FakeNode>());
    return top.back().get();
  }
  void ClearNodes() override {
    top.clear();
    ++clears;
  }
  void BeginUpdate() override { ++updates; }
  void EndUpdate() override { --updates; }
  std::string Text() const {
    std::string s;
    for (size_t i = 0; i < top.size(); ++i) s += (i ? " " : "") + top[i]->Text();
    return s;
  }
};

struct Tree {
  FakeGrid grid;
  TznTree tree;
  std::vector<std::string> built;
  std::vector<std::pair<int, int>> progress;
  static inline int Alive = 0;

  Tree() {
    tree.TreeList = &grid;
    tree.OnBuildNode = [](ITreeGridNode* g, TznNode* n) { static_cast<FakeNode*>(g)->label = std::to_string(n->Id); };
    tree.OnNodeBuilt = [this](ITreeGridNode* g) { built.push_back(static_cast<FakeNode*>(g)->label); };
    tree.OnProgress = [this](int pos, int max) { progress.emplace_back(pos, max); };
    tree.OnDeleteNode = [](void* data) { delete static_cast<int*>(data); --Alive; };
  }
  TznNode* Add(int id, int parent) {
    auto* n = new TznNode;
    n->Id = id;
    n->ParentId = parent;
    n->Data = new int(id);
    ++Alive;
    tree.Add(n);
    return n;
  }
};

}  // namespace

TEST(ZnTree, BuildsTheForest) {
  {
    Tree t;
    t.Add(4, 2);
    t.Add(1, 0);
    t.Add(2, 1);
    t.Add(3, 1);
    t.Add(7, 7);    // its own parent: a root
    t.Add(8, 99);   // parent missing: a root
    t.Add(5, 2);
    t.tree.BuildTree(true);
    EXPECT_EQ(t.grid.Text(), "1(2(4,5),3) 7 8");
    EXPECT_EQ(t.tree.Count(), 3);  // only the roots stay in the tree's own list
    EXPECT_EQ(t.tree.Nodes(0)->Children->Count(), 2);
    EXPECT_TRUE(t.tree.Nodes(0)->Children->Nodes(0)->HasParent);
    EXPECT_FALSE(t.tree.Nodes(0)->HasParent);
    EXPECT_EQ(t.built, (std::vector<std::string>{"4", "5", "2", "3", "1", "7", "8"}));
    EXPECT_EQ(t.progress, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}, {0, 0}}));
    EXPECT_EQ(t.grid.updates, 0);

    // Without Append the grid is cleared first; with it the new forest follows the old one.
    t.tree.BuildTree(false);
    EXPECT_EQ(t.grid.clears, 2);
    EXPECT_EQ(t.grid.Text(), "1(2(4,5),3) 7 8");
    t.Add(9, 3);  // 3 now sits inside a subtree, not in this list: 9 is a root
    t.Add(10, 9);
    t.tree.AddTrees(nullptr);
    EXPECT_EQ(t.grid.clears, 2);
    EXPECT_EQ(t.grid.Text(), "1(2(4,5),3) 7 8 1(2(4,5),3) 7 8 9(10)");
    // Under a given grid node: top nodes become its children.
    FakeNode parent;
    parent.label = "P";
    t.tree.BuildTree(true, &parent);
    EXPECT_EQ(parent.Text(), "P(1(2(4,5),3),7,8,9(10))");
  }
  EXPECT_EQ(Tree::Alive, 0);  // every node reported and freed with the tree
}

TEST(ZnTree, ProgressGoesToTheHostDisplay) {
  std::vector<int> seen;
  auto old = SetProgressInforHandler([&](const std::string&, int pct) { seen.push_back(pct); });
  Tree t;
  t.tree.OnProgress = nullptr;
  for (int i = 1; i <= 4; ++i) t.Add(i, 0);
  t.tree.BuildTree(true);
  SetProgressInforHandler(old);
  EXPECT_EQ(seen, (std::vector<int>{25, 50, 75, 100}));
}

TEST(ZnTree, NeedsGridAndEvent) {
  Tree t;
  t.Add(2, 1);
  t.Add(1, 0);
  t.tree.OnBuildNode = nullptr;
  t.tree.BuildTree(false);
  EXPECT_EQ(t.tree.Count(), 2);  // not even linked
  EXPECT_EQ(t.grid.clears, 0);
}

TEST(ZnTree, EventFailureStillEndsTheUpdate) {
  Tree t;
  t.Add(1, 0);
  t.Add(2, 1);
  t.tree.OnNodeBuilt = [](ITreeGridNode*) { throw Exception("boom"); };
  EXPECT_THROW(t.tree.BuildTree(true), Exception);
  EXPECT_EQ(t.grid.updates, 0);
  EXPECT_EQ(t.progress.back(), std::make_pair(0, 0));
}

TEST(ZnTree, CyclesAndDeepChains) {
  {
    Tree t;
    t.Add(1, 2);
    t.Add(2, 3);
    t.Add(3, 1);
    t.Add(4, 1);
    t.tree.BuildTree(false);
    // The cycle is cut where it closes; nothing is lost.
    EXPECT_EQ(t.grid.Text(), "3(2(1(4)))");
  }
  EXPECT_EQ(Tree::Alive, 0);
  {
    Tree t;
    const int n = 200000;
    for (int i = 1; i <= n; ++i) t.Add(i, i - 1);
    t.tree.BuildTree(false);
    EXPECT_EQ(t.tree.Count(), 1);
    EXPECT_EQ(t.built.size(), size_t(n));
  }
  EXPECT_EQ(Tree::Alive, 0);
}

TEST(ZnTree, RemoveAndClear) {
  Tree t;
  t.Add(1, 0);
  TznNode* keep = t.Add(2, 0);
  t.tree.Remove(1);  // out, not freed
  EXPECT_EQ(t.tree.Count(), 1);
  EXPECT_TRUE(t.tree.OwnsNodes);
  EXPECT_EQ(Tree::Alive, 2);
  t.tree.Clear();
  EXPECT_EQ(Tree::Alive, 1);
  delete static_cast<int*>(keep->Data);
  --Tree::Alive;
  delete keep;
  t.tree.OwnsNodes = false;
  auto* n = new TznNode;
  t.tree.Add(n);
  t.tree.Delete(0);  // not owning: not freed
  delete n;
  EXPECT_THROW(t.tree.Nodes(0), Exception);
}
