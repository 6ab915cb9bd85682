/*
 * Implements ownership for the line list: Delete and destruction free the lines when the list owns
 * them, while Remove only unlinks a line.
 */
#include "Share/libraries/uDekClasses.h"

#include <algorithm>

#include "Share/platform/Exception.h"

namespace sharert {

TBaseZmgcList::~TBaseZmgcList() {
  // Deleting from the back avoids shifting the remaining pointers on each erase.
  if (FOwnsItems)
    for (int32_t i = Count() - 1; i >= 0; --i) Delete(i);
}

int32_t TBaseZmgcList::Add(TBaseZmgc* Item) {
  FItems.push_back(Item);
  return Count() - 1;
}

int32_t TBaseZmgcList::Remove(TBaseZmgc* Item) {
  auto it = std::find(FItems.begin(), FItems.end(), Item);
  if (it == FItems.end()) return -1;
  int32_t i = int32_t(it - FItems.begin());
  FItems.erase(it);
  return i;
}

void TBaseZmgcList::Delete(int32_t Index) {
  TBaseZmgc* z = Zmgcs(Index);
  FItems.erase(FItems.begin() + Index);
  if (FOwnsItems) delete z;
}

TBaseZmgc* TBaseZmgcList::Zmgcs(int32_t Index) const {
  // Out-of-range indexes, negative ones included, go to RaiseListIndex instead of being read past
  // the vector.
  if (Index < 0 || Index >= Count()) RaiseListIndex(Index);
  return FItems[size_t(Index)];
}

}  // namespace sharert
