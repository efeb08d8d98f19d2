package com.izforge.izpack.api.data;

/** Test stand-in: what happens to an existing target file. */
public enum OverrideType {
  OVERRIDE_FALSE, OVERRIDE_TRUE, OVERRIDE_ASK_FALSE, OVERRIDE_ASK_TRUE, OVERRIDE_UPDATE
}
