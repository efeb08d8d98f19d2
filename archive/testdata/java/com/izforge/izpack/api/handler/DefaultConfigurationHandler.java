package com.izforge.izpack.api.handler;

import java.io.Serializable;
import java.util.Map;

/** Test stand-in: the superclass of a panel record. */
public class DefaultConfigurationHandler implements Serializable {
  private static final long serialVersionUID = 2814753202801899378L;

  public Map<String, String> configuration;
}
