// Windows layer of the platform.
