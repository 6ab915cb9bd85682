#include <Share/platform/Library.h>
#include <Share/platform/Variant.h>
#include <iostream>

int main() {
  sharert::LibraryScope lib;
  sharert::Variant v("12");
  std::cout << "sharert " << sharert::LibraryVersion() << " " << v.AsInteger() << "\n";
  return v == sharert::Variant(12) ? 0 : 1;
}
