// A consumer of the installed package: a record list query and the library's start and stop.
#include <Share/core/uObjList.h>
#include <Share/platform/Library.h>
#include <iostream>

int main() {
  sharert::LibraryScope lib;
  sharert::TStrsList lists;
  lists.Add()->Add("造价");
  sharert::Variant v("12");
  std::cout << "sharert " << sharert::LibraryVersion() << " " << lists.Count() << "\n";
  return lists.Count() == 1 && v == sharert::Variant(12) ? 0 : 1;
}
