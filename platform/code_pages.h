#pragma once
// The code page tables moved below the terminal layer, into foundation/, where
// the character maps reach them too; this name stays for the code that still
// includes it from here.
#include "foundation/code_pages.h"
