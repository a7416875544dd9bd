// CPlex: the blocks lists and maps take their nodes from.
#include "afxcoll.h"

#include <stdint.h>
#include <stdlib.h>

// Allocates blocks of nMax elements behind a CPlex header and links each at the head of the
// caller's chain, which FreeDataChain later frees from the block it is called on.
CPlex* PASCAL CPlex::Create(CPlex*& pHead, UINT nMax, UINT cbElement) {
  // Multiplying in 64 bits keeps 0x10000 * 0x10000 from wrapping to 0.
  if (nMax == 0 || cbElement == 0 || (uint64_t)nMax * cbElement > 0x7FFFFFFFu) AfxThrowMemoryException();
  CPlex* p = (CPlex*)malloc(sizeof(CPlex) + (size_t)nMax * cbElement);
  if (p == NULL) AfxThrowMemoryException();
  p->pNext = pHead;
  pHead = p;
  return p;
}

void CPlex::FreeDataChain() {
  CPlex* p = this;
  while (p != NULL) {
    CPlex* pNext = p->pNext;
    free(p);
    p = pNext;
  }
}
