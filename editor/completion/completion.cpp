// The completion engine: identifier, template and auto-change lists.
