#include <CLI/CLI.hpp>

int main(int argc, char** argv) {
  CLI::App app{"VANTOREX"};
  app.set_version_flag("--version", "vantorex 0.1.0");
  CLI11_PARSE(app, argc, argv);
  std::cout << app.help();
  return 0;
}
