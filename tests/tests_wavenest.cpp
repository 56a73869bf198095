// The test executable's own source; the areas' objects and the test support's main
// are linked in beside it.
