// A clipboard session and global memory blocks, owned.
