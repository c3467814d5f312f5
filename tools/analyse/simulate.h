// quillomar-analyse simulate: whole computer games and what their totals look like.
#pragma once

// argv[0] is "simulate"; returns the exit status.
int RunSimulate(int argc, char** argv);
