package com.izforge.izpack.core.data;

import com.izforge.izpack.core.variable.PlainValue;
import java.io.Serializable;
import java.util.List;

/** Test stand-in with the stream form of a dynamic variable. */
public class DynamicVariableImpl implements Serializable {
  private static final long serialVersionUID = -7985397187206803090L;

  public boolean autounset;
  public boolean checkonce;
  public boolean ignorefailure;
  public String conditionid;
  public List<Object> filters;
  public String name;
  public PlainValue value;
}
