// `sharert demo`: runs what the library can do on data it makes itself in a temporary folder
// and prints what it did.
#include <filesystem>
#include <ostream>

#include "Cli.h"
#include "Share/platform/Platform.h"
#include "Share/platform/TextCodec.h"
#include "Share/platform/Variant.h"

namespace sharert::cli {
namespace {

int RunDemo(const std::vector<std::string>& words, std::ostream& out) {
  Args args(words, {"--keep"});
  args.Expect(0, 0);
  args.Allow({"--keep"});
  std::string dir = platform::TempFolder() + "sharert-demo-" + platform::NewGuidString();
  std::filesystem::create_directories(dir);
  out << "demo folder: " << dir << "\n";

  std::string name = "土石方工程";
  out << "text: \"" << name << "\" takes " << GbkLength(name) << " bytes in GBK\n";
  out << "variant: \"12\" == 12 is " << (Variant("12") == Variant(12) ? "true" : "false") << "\n";

  if (!args.Has("--keep")) std::filesystem::remove_all(dir);
  out << "demo finished\n";
  return 0;
}

const bool registered = RegisterGroup({"demo", "run the library's main job on sample data it makes itself",
                                       "usage: sharert demo [--keep]\n", RunDemo});

}  // namespace
}  // namespace sharert::cli
