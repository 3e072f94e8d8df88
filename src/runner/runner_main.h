#pragma once

namespace tillora {

// The executable's entry: opens the main window with the application in
// it and runs until the window closes (exit code 0); 1 when the window or
// the application can't be made.
int runnerMain(int argc, char** argv);

}  // namespace tillora
