// CQXDataNodePtr: the single-owner pointer in which the data tree hands out
// child nodes. The pointer that holds a node deletes it; copying and
// assigning move the node to the target and leave the source empty, so a
// node is never held by two pointers.
#pragma once

#include "foundation/QXBaseLibApi.h"

class CQXDataNode;

class QXBASELIB_API CQXDataNodePtr {
 public:
  CQXDataNodePtr();
  // Owns node from now on; NULL gives an empty pointer.
  CQXDataNodePtr(CQXDataNode* node);  // NOLINT: implicit, as callers write it
  // Takes the node of other, which is left empty.
  CQXDataNodePtr(CQXDataNodePtr& other);
  CQXDataNodePtr(CQXDataNodePtr&& other) noexcept;
  ~CQXDataNodePtr();

  // Takes the node of other (the held one is deleted first unless it is the
  // same); assigning a pointer to itself keeps its node.
  CQXDataNodePtr& operator=(CQXDataNodePtr& other);
  CQXDataNodePtr& operator=(CQXDataNodePtr&& other) noexcept;

  // The held node, NULL when empty.
  CQXDataNode* operator->() const { return m_pDataNode; }
  CQXDataNode* operator*() const { return m_pDataNode; }
  CQXDataNode* get() const { return m_pDataNode; }
  // The held node as a reference: for a pointer that is not empty.
  CQXDataNode& operator&() const;

  // Gives up the node without deleting it.
  CQXDataNode* Release();
  // Deletes the held node unless it is NULL or node itself, then holds node.
  void Reset(CQXDataNode* node);

 private:
  CQXDataNode* m_pDataNode;
};
