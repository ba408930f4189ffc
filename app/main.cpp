// The program veltrane: the manager of Corvanta's plug-ins and content packs.
#include "app/program/app_module.h"

using namespace veltrane;

int main(int argc, char** argv) { return RunVeltrane(argc, argv); }
