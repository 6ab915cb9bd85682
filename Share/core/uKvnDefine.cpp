#include "Share/core/uKvnDefine.h"

#include <algorithm>
#include <exception>
#include <unordered_map>

#include "Share/core/uCommon.h"

namespace sharert {

// ---------------------------------------------------------------------------------------------
// TSortList

void TSortList::CheckRange(int32_t Index) const {
  if (Index < 0 || Index >= Count()) RaiseListIndex(Index);
}

void* TSortList::Items(int32_t Index) const {
  CheckRange(Index);
  return FItems[size_t(Index)];
}

void TSortList::SetItems(int32_t Index, void* Item) {
  CheckRange(Index);
  void* old = FItems[size_t(Index)];
  if (old == Item) return;
  FItems[size_t(Index)] = Item;
  Notify(old, TListNotification::lnDeleted);
  Notify(Item, TListNotification::lnAdded);
}

int32_t TSortList::Add(void* Item) {
  FItems.push_back(Item);
  Notify(Item, TListNotification::lnAdded);
  return Count() - 1;
}

void TSortList::Insert(int32_t Index, void* Item) {
  if (Index < 0 || Index > Count()) RaiseListIndex(Index);
  FItems.insert(FItems.begin() + Index, Item);
  Notify(Item, TListNotification::lnAdded);
}

void TSortList::Delete(int32_t Index) {
  CheckRange(Index);
  void* p = FItems[size_t(Index)];
  FItems.erase(FItems.begin() + Index);
  Notify(p, TListNotification::lnDeleted);
}

int32_t TSortList::IndexOf(const void* Item) const {
  auto it = std::find(FItems.begin(), FItems.end(), Item);
  return it == FItems.end() ? -1 : int32_t(it - FItems.begin());
}

int32_t TSortList::Remove(void* Item) {
  int32_t i = IndexOf(Item);
  if (i >= 0) Delete(i);
  return i;
}

void* TSortList::Extract(void* Item) {
  int32_t i = IndexOf(Item);
  if (i < 0) return nullptr;
  FItems.erase(FItems.begin() + i);
  Notify(Item, TListNotification::lnExtracted);
  return Item;
}

void TSortList::Exchange(int32_t Index1, int32_t Index2) {
  CheckRange(Index1);
  CheckRange(Index2);
  if (Index1 == Index2) return;
  std::swap(FItems[size_t(Index1)], FItems[size_t(Index2)]);
  FSorted = false;  // a swap breaks the order that Find relies on
}

void TSortList::Clear() {
  while (!FItems.empty()) {
    void* p = FItems.back();
    FItems.pop_back();
    Notify(p, TListNotification::lnDeleted);
  }
}

// Every insertion, null references included, ends the known order: the binary search of Find
// must never run over an unsorted list.
void TSortList::Notify(void* Ptr, TListNotification Action) {
  if (Action != TListNotification::lnDeleted) FSorted = false;
}

int32_t TSortList::Find(const void* Ref) {
  std::less<const void*> less;
  if (!FSorted) {
    std::sort(FItems.begin(), FItems.end(), less);
    FSorted = true;
  }
  int32_t lo = 0, hi = Count() - 1;
  while (lo <= hi) {
    int32_t mid = lo + (hi - lo) / 2;
    const void* m = FItems[size_t(mid)];
    if (less(m, Ref)) lo = mid + 1;
    else if (less(Ref, m)) hi = mid - 1;
    else return mid;
  }
  return -1;
}

// ---------------------------------------------------------------------------------------------
// TznNode

TznNode::TznNode() : Children(std::make_unique<TznTree>()) {}

TznNode::~TznNode() { FreeSubtree(nullptr); }

// Frees the subtree without recursion, so that a deep chain of nodes cannot exhaust the stack.
// Every owning tree reports each node to its OnDeleteNode before freeing it, parents before
// children; a child tree without its own event reports to Inherited (the event of the tree
// that freed the ancestor), since the builder moved those nodes there from that tree.
void TznNode::FreeSubtree(const std::function<void(void*)>* Inherited) {
  struct Pending {
    std::unique_ptr<TznTree> Tree;
    const std::function<void(void*)>* Event;
  };
  std::vector<Pending> trees;
  if (Children) trees.push_back({std::move(Children), Inherited});
  while (!trees.empty()) {
    Pending p = std::move(trees.back());
    trees.pop_back();
    TznTree& t = *p.Tree;
    const std::function<void(void*)>* event = t.OnDeleteNode ? &t.OnDeleteNode : p.Event;
    while (!t.FItems.empty()) {
      TznNode* n = t.FItems.back();
      t.FItems.pop_back();
      if (!n || !t.OwnsNodes) continue;
      std::unique_ptr<TznNode> guard(n);
      if (n->Children) trees.push_back({std::move(n->Children), event});
      if (event && *event) {
        try {
          (*event)(n->Data);
        } catch (...) {
          // Freeing goes on; a failing event cannot stop the subtree from being released.
        }
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// TznTree

TznTree::~TznTree() {
  try {
    TznTree::Clear();
  } catch (...) {
    // An event failed while the tree went away; every node has been freed regardless.
  }
}

void TznTree::CheckRange(int32_t Index) const {
  if (Index < 0 || Index >= Count()) RaiseListIndex(Index);
}

TznNode* TznTree::GetNodes(int32_t Index) const {
  CheckRange(Index);
  return FItems[size_t(Index)];
}

void TznTree::SetNodes(int32_t Index, TznNode* Node) {
  CheckRange(Index);
  TznNode* old = FItems[size_t(Index)];
  if (old == Node) return;
  FItems[size_t(Index)] = Node;
  if (old) Notify(old, TListNotification::lnDeleted);
  if (Node) Notify(Node, TListNotification::lnAdded);
}

int32_t TznTree::Add(TznNode* Node) {
  FItems.push_back(Node);
  if (Node) Notify(Node, TListNotification::lnAdded);
  return Count() - 1;
}

void TznTree::Delete(int32_t Index) {
  CheckRange(Index);
  TznNode* n = FItems[size_t(Index)];
  FItems.erase(FItems.begin() + Index);
  if (n) Notify(n, TListNotification::lnDeleted);
}

void TznTree::Clear() {
  std::exception_ptr failure;
  while (!FItems.empty()) {
    TznNode* n = FItems.back();
    FItems.pop_back();
    if (!n) continue;
    try {
      Notify(n, TListNotification::lnDeleted);
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
}

void TznTree::Remove(int32_t Index) {
  bool owns = OwnsNodes;
  OwnsNodes = false;
  try {
    Delete(Index);
  } catch (...) {
    OwnsNodes = owns;
    throw;
  }
  OwnsNodes = owns;
}

void TznTree::Notify(TznNode* Ptr, TListNotification Action) {
  if (Action != TListNotification::lnDeleted || !OwnsNodes) return;
  std::unique_ptr<TznNode> guard(Ptr);  // freed even when the event raises
  if (OnDeleteNode) OnDeleteNode(Ptr->Data);
  Ptr->FreeSubtree(&OnDeleteNode);
}

void TznTree::DoBuildTree(bool Append, ITreeGridNode* ParentGridNode, bool ShowProgress) {
  if (!TreeList || !OnBuildNode) return;

  // Link each node under the node whose Id equals its ParentId.
  const size_t n = FItems.size();
  std::vector<TznNode*> byId;
  byId.reserve(n);
  std::unordered_map<const TznNode*, size_t> position;
  for (size_t i = 0; i < n; ++i)
    if (FItems[i]) {
      byId.push_back(FItems[i]);
      position.emplace(FItems[i], i);
    }
  std::stable_sort(byId.begin(), byId.end(), [](const TznNode* a, const TznNode* b) { return a->Id < b->Id; });
  std::vector<ptrdiff_t> parent(n, -1);
  for (size_t i = 0; i < n; ++i) {
    TznNode* node = FItems[i];
    if (!node) continue;
    auto it = std::lower_bound(byId.begin(), byId.end(), node->ParentId,
                               [](const TznNode* a, int32_t id) { return a->Id < id; });
    if (it != byId.end() && (*it)->Id == node->ParentId && *it != node) parent[i] = ptrdiff_t(position[*it]);
  }
  // Parent links that close a cycle would leave nodes owning each other, unreachable from any
  // root and never freed: the node where a cycle closes stays a root instead.
  std::vector<char> state(n, 0);  // 0 unvisited, 1 on the current path, 2 done
  std::vector<size_t> path;
  for (size_t i = 0; i < n; ++i) {
    path.clear();
    size_t k = i;
    while (state[k] == 0) {
      state[k] = 1;
      path.push_back(k);
      if (parent[k] < 0) break;
      k = size_t(parent[k]);
    }
    // Arriving again at a node of the current path means the last link taken closed a cycle.
    if (state[k] == 1 && parent[k] >= 0) parent[path.back()] = -1;
    for (size_t p : path) state[p] = 2;
  }
  std::vector<char> linked(n, 0);
  for (size_t i = 0; i < n; ++i) {
    if (parent[i] < 0) continue;
    TznNode* node = FItems[i];
    node->HasParent = true;
    FItems[size_t(parent[i])]->Children->Add(node);
    linked[i] = 1;
  }
  // Keep only the roots here, in their former order, without freeing anything.
  size_t w = 0;
  for (size_t i = 0; i < n; ++i)
    if (!linked[i]) FItems[w++] = FItems[i];
  FItems.resize(w);

  // Pour the forest into the grid, parents before children.
  struct Frame {
    TznNode* Node;
    ITreeGridNode* Grid;
    size_t Next;
  };
  auto newGridNode = [](ITreeGridNode* g) {
    if (!g) throw Exception("tree grid gave no node");
    return g;
  };
  auto progress = [this](int32_t pos, int32_t max) {
    if (OnProgress) OnProgress(pos, max);
    else ProgressInfor(pos, max);
  };
  TreeList->BeginUpdate();
  try {
    if (!Append) TreeList->ClearNodes();
    const int32_t roots = Count();
    int32_t done = 1;  // roots emitted so far, this one included
    std::vector<Frame> stack;
    for (TznNode* root : std::vector<TznNode*>(FItems)) {
      if (!root) continue;
      ITreeGridNode* g = newGridNode(ParentGridNode ? ParentGridNode->AddChild() : TreeList->Add());
      OnBuildNode(g, root);
      if (ShowProgress) progress(done, roots);
      ++done;
      stack.push_back({root, g, 0});
      while (!stack.empty()) {
        Frame& f = stack.back();
        TznTree* children = f.Node->Children.get();
        if (children && f.Next < children->FItems.size()) {
          TznNode* c = children->FItems[f.Next++];
          if (!c) continue;
          ITreeGridNode* cg = newGridNode(f.Grid->AddChild());
          OnBuildNode(cg, c);
          stack.push_back({c, cg, 0});
        } else {
          ITreeGridNode* g2 = f.Grid;
          stack.pop_back();
          if (OnNodeBuilt) OnNodeBuilt(g2);
        }
      }
    }
  } catch (...) {
    if (ShowProgress) progress(0, 0);
    TreeList->EndUpdate();
    throw;
  }
  if (ShowProgress) progress(0, 0);
  TreeList->EndUpdate();
}

}  // namespace sharert
