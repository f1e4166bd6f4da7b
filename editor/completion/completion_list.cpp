// The completion drop-down list.
