#pragma once

// quillomar-analyse hint [--table FILE]: argv[0] is "hint".
int RunHint(int argc, char** argv);
