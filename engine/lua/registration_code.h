// MORNA_REGISTRATION marks code that runs once, when classes are registered with an
// environment. GCC places such functions together, apart from the code a running game calls
// (and optimises them for size), so the binding code that scripts call stays compact and the
// start-up code does not spread over every page of the program.
#pragma once

#define MORNA_REGISTRATION [[gnu::cold]]
