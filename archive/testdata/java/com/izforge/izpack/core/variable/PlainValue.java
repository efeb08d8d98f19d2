package com.izforge.izpack.core.variable;

import java.io.Serializable;

/** Test stand-in: a dynamic variable's constant value. */
public class PlainValue implements Serializable {
  private static final long serialVersionUID = -8081979859867523421L;

  public String value;

  public PlainValue(String value) {
    this.value = value;
  }
}
