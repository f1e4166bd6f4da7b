#pragma once
// The completion drop-down list.
