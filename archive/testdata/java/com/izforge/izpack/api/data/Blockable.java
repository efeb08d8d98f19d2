package com.izforge.izpack.api.data;

/** Test stand-in: whether a file in use may be replaced at the next restart. */
public enum Blockable {
  BLOCKABLE_NONE, BLOCKABLE_AUTO, BLOCKABLE_FORCE
}
