// Two small containers of plain references: TSortList, a list that sorts itself by reference
// value on the first look-up after a change and then answers membership by binary search; and
// TznTree/TznNode, a forest built from flat (Id, ParentId) nodes that can be poured into a
// tree grid node by node through events.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Share/core/uObjList.h"

namespace sharert {

// ---------------------------------------------------------------------------------------------

// A list of untyped references with a fast membership test (Find).
class TSortList {
public:
  TSortList() = default;
  virtual ~TSortList() = default;
  TSortList(const TSortList&) = delete;
  TSortList& operator=(const TSortList&) = delete;

  int32_t Count() const { return int32_t(FItems.size()); }
  void* Items(int32_t Index) const;  // raises "List index out of bounds (<Index>)"
  void SetItems(int32_t Index, void* Item);
  void* operator[](int32_t Index) const { return Items(Index); }
  int32_t Add(void* Item);
  void Insert(int32_t Index, void* Item);
  void Delete(int32_t Index);
  int32_t Remove(void* Item);
  void* Extract(void* Item);
  int32_t IndexOf(const void* Item) const;
  void Exchange(int32_t Index1, int32_t Index2);
  void Clear();

  // Index of Ref or -1; sorts the list by reference value first when it is not sorted.
  int32_t Find(const void* Ref);
  bool Sorted() const { return FSorted; }

protected:
  // Insertion and extraction clear Sorted; a deletion keeps a sorted list sorted.
  virtual void Notify(void* Ptr, TListNotification Action);

private:
  void CheckRange(int32_t Index) const;
  std::vector<void*> FItems;
  bool FSorted = false;
};

// ---------------------------------------------------------------------------------------------

// The tree grid the forest is poured into (a user-interface component); only these operations
// are asked of it. Grid nodes belong to the grid.
class ITreeGridNode {
public:
  virtual ~ITreeGridNode() = default;
  virtual ITreeGridNode* AddChild() = 0;
};

class ITreeGrid {
public:
  virtual ~ITreeGrid() = default;
  virtual ITreeGridNode* Add() = 0;  // a new node at the top level
  virtual void ClearNodes() = 0;
  virtual void BeginUpdate() = 0;
  virtual void EndUpdate() = 0;
};

class TznTree;

// One flat node: identifier, parent identifier and the caller's payload. Owns its Children.
class TznNode {
public:
  TznNode();
  virtual ~TznNode();
  TznNode(const TznNode&) = delete;
  TznNode& operator=(const TznNode&) = delete;

  bool HasParent = false;  // set when the tree builder attached the node under a parent
  int32_t Id = 0;
  int32_t ParentId = 0;    // a value that matches no node makes the node a root
  void* Data = nullptr;
  std::unique_ptr<TznTree> Children;

private:
  friend class TznTree;
  void FreeSubtree(const std::function<void(void*)>* Inherited);
};

// A forest of TznNode. Build links the flat nodes by ParentId, keeps only the roots in this
// list and emits the forest into TreeList.
class TznTree {
public:
  TznTree() = default;
  virtual ~TznTree();
  TznTree(const TznTree&) = delete;
  TznTree& operator=(const TznTree&) = delete;

  int32_t Count() const { return int32_t(FItems.size()); }
  TznNode* GetNodes(int32_t Index) const;  // raises "List index out of bounds (<Index>)"
  void SetNodes(int32_t Index, TznNode* Node);  // the replaced node is deleted (freed when owning)
  TznNode* Nodes(int32_t Index) const { return GetNodes(Index); }
  int32_t Add(TznNode* Node);
  void Delete(int32_t Index);  // freed when OwnsNodes
  virtual void Clear();        // deletes from the last node to the first
  // Takes the node out without freeing it.
  void Remove(int32_t Index);

  void BuildTree(bool ShowProgress = false) { DoBuildTree(false, nullptr, ShowProgress); }
  void BuildTree(bool Append, ITreeGridNode* ParentGridNode) { DoBuildTree(Append, ParentGridNode, false); }
  void AddTrees(ITreeGridNode* ParentGridNode) { DoBuildTree(true, ParentGridNode, false); }
  // Nothing happens unless TreeList and OnBuildNode are set.
  void DoBuildTree(bool Append, ITreeGridNode* ParentGridNode, bool ShowProgress);

  bool OwnsNodes = true;
  // Called before a node is freed; also for the nodes of its subtree whose own tree has no
  // event of its own.
  std::function<void(void* NodeData)> OnDeleteNode;
  std::function<void(ITreeGridNode* GridNode, TznNode* Node)> OnBuildNode;
  std::function<void(ITreeGridNode* GridNode)> OnNodeBuilt;  // after a node's children
  ITreeGrid* TreeList = nullptr;
  // Progress while building with ShowProgress: (roots emitted, number of roots) after each
  // root, (0, 0) at the end. Unset, the reports go to the host display (ProgressInfor).
  std::function<void(int32_t Pos, int32_t Max)> OnProgress;

protected:
  virtual void Notify(TznNode* Ptr, TListNotification Action);

private:
  friend class TznNode;
  void CheckRange(int32_t Index) const;
  std::vector<TznNode*> FItems;
};

}  // namespace sharert
