#pragma once
// A popup menu over the system's menus.
