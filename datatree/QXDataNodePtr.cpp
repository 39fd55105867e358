// CQXDataNodePtr: ownership transfer between pointers. Deleting a node runs
// its destructor, which lets go of its section object and writes nothing.
#include "datatree/QXDataNodePtr.h"

#include <cassert>

#include "datatree/QXDataNode.h"

// Assignments and the destructor all go through Reset, which holds the one delete; the
// constructors start without a node to free, so they take Release's result directly.
CQXDataNodePtr::CQXDataNodePtr() : m_pDataNode(nullptr) {}

CQXDataNodePtr::CQXDataNodePtr(CQXDataNode* node) : m_pDataNode(node) {}

CQXDataNodePtr::CQXDataNodePtr(CQXDataNodePtr& other) : m_pDataNode(other.Release()) {}

CQXDataNodePtr::CQXDataNodePtr(CQXDataNodePtr&& other) noexcept : m_pDataNode(other.Release()) {}

CQXDataNodePtr::~CQXDataNodePtr() { Reset(nullptr); }

CQXDataNodePtr& CQXDataNodePtr::operator=(CQXDataNodePtr& other) {
  // On self-assignment Release has already emptied this pointer when Reset runs, so Reset finds
  // nothing to delete and puts the same node back.
  Reset(other.Release());
  return *this;
}

CQXDataNodePtr& CQXDataNodePtr::operator=(CQXDataNodePtr&& other) noexcept {
  Reset(other.Release());
  return *this;
}

// With & overloaded, &p yields the node, not the pointer's own address.
CQXDataNode& CQXDataNodePtr::operator&() const {
  assert(m_pDataNode != nullptr);
  return *m_pDataNode;
}

CQXDataNode* CQXDataNodePtr::Release() {
  CQXDataNode* node = m_pDataNode;
  m_pDataNode = nullptr;
  return node;
}

void CQXDataNodePtr::Reset(CQXDataNode* node) {
  if (m_pDataNode != nullptr && m_pDataNode != node) delete m_pDataNode;
  m_pDataNode = node;
}
