#include <CLI/CLI.hpp>
#include <iostream>

#include "modeler/show_command.h"

int main(int argc, char** argv) {
  CLI::App app{"ZENTRA"};
  app.set_version_flag("--version", "zentra 0.1.0");

  std::string modelPath;
  bool asFile = false;
  CLI::App* show = app.add_subcommand("show", "Print a model file in readable form");
  show->add_option("MODEL", modelPath, "Path of the model file")->required();
  show->add_flag("--as-file", asFile, "Print the file text as the program writes it");

  CLI11_PARSE(app, argc, argv);
  if (*show) return modeler::runShow(modelPath, asFile, std::cout, std::cerr);
  std::cout << app.help();
  return 0;
}
