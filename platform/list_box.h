#pragma once
// An owner-drawn list box over the system's LISTBOX window.
