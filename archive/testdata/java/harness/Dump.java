package harness;

import java.io.File;
import java.io.ObjectStreamClass;
import java.io.ObjectStreamField;
import java.lang.reflect.Field;
import java.util.ArrayList;
import java.util.Collections;
import java.util.HashMap;
import java.util.HashSet;
import java.util.Hashtable;
import java.util.IdentityHashMap;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.Properties;
import java.util.TreeMap;

/**
 * The canonical text form of deserialized values that the C++ side prints from its own value
 * graph (archive/java_dump.h describes the form).
 */
final class Dump {
  private final boolean numbered;
  private final IdentityHashMap<Object, Integer> ids = new IdentityHashMap<>();

  Dump(boolean numbered) {
    this.numbered = numbered;
  }

  static String of(Object value) throws ReflectiveOperationException {
    return new Dump(true).value(value, 0) + "\n";
  }

  String value(Object o, int indent) throws ReflectiveOperationException {
    if (o == null) return "null";
    if (o instanceof String) return quote((String) o);
    if (o instanceof Enum) {
      Enum<?> e = (Enum<?>) o;
      return "enum " + e.getDeclaringClass().getName() + " " + e.name();
    }
    String head = o.getClass().getName();
    if (numbered) {
      Integer id = ids.get(o);
      if (id != null) return "ref #" + id;
      id = ids.size() + 1;
      ids.put(o, id);
      head += "#" + id;
    }
    return head + " " + body(o, indent);
  }

  private static String quote(String s) {
    StringBuilder out = new StringBuilder("\"");
    for (int i = 0; i < s.length(); i++) {
      char c = s.charAt(i);
      if (c == '"' || c == '\\') {
        out.append('\\').append(c);
      } else if (c >= 0x20 && c <= 0x7e) {
        out.append(c);
      } else {
        out.append(String.format("\\u%04x", (int) c));
      }
    }
    return out.append('"').toString();
  }

  private static String pad(int indent) {
    return " ".repeat(2 * indent);
  }

  private static String block(String open, List<String> lines, String close, int indent) {
    if (lines.isEmpty()) return open + close;
    StringBuilder out = new StringBuilder(open).append('\n');
    for (String line : lines) out.append(pad(indent + 1)).append(line).append('\n');
    return out.append(pad(indent)).append(close).toString();
  }

  private String body(Object o, int indent) throws ReflectiveOperationException {
    Class<?> cls = o.getClass();
    List<String> lines = new ArrayList<>();
    if (cls == ArrayList.class) {
      for (Object e : (List<?>) o) lines.add(value(e, indent + 1));
      return block("[", lines, "]", indent);
    }
    if (cls == HashSet.class) {
      for (Object e : (HashSet<?>) o) lines.add(new Dump(false).value(e, indent + 1));
      Collections.sort(lines);
      return block("[", lines, "]", indent);
    }
    if (cls == LinkedHashMap.class || cls == TreeMap.class) {
      for (Map.Entry<?, ?> e : ((Map<?, ?>) o).entrySet()) {
        String k = value(e.getKey(), indent + 1);
        lines.add(k + " => " + value(e.getValue(), indent + 1));
      }
      return block("{", lines, "}", indent);
    }
    if (cls == HashMap.class || cls == Hashtable.class || cls == Properties.class) {
      for (Map.Entry<?, ?> e : ((Map<?, ?>) o).entrySet()) {
        Dump fresh = new Dump(false);
        String k = fresh.value(e.getKey(), indent + 1);
        lines.add(k + " => " + fresh.value(e.getValue(), indent + 1));
      }
      Collections.sort(lines);
      return block("{", lines, "}", indent);
    }
    if (cls == File.class) return "(" + quote(((File) o).getPath()) + ")";

    List<Class<?>> chain = new ArrayList<>();
    for (Class<?> c = cls; c != null && ObjectStreamClass.lookup(c) != null; c = c.getSuperclass()) {
      chain.add(0, c);
    }
    for (Class<?> c : chain) {
      for (ObjectStreamField f : ObjectStreamClass.lookup(c).getFields()) {
        Field field = c.getDeclaredField(f.getName());
        field.setAccessible(true);
        String text;
        switch (f.getTypeCode()) {
          case 'Z': text = field.getBoolean(o) ? "true" : "false"; break;
          case 'B': text = Byte.toString(field.getByte(o)); break;
          case 'S': text = Short.toString(field.getShort(o)); break;
          case 'I': text = Integer.toString(field.getInt(o)); break;
          case 'J': text = Long.toString(field.getLong(o)); break;
          case 'C': text = String.format("'char:%04x'", (int) field.getChar(o)); break;
          case 'F':
            text = String.format("float:0x%08x", Float.floatToRawIntBits(field.getFloat(o)));
            break;
          case 'D':
            text = String.format("double:0x%016x", Double.doubleToRawLongBits(field.getDouble(o)));
            break;
          default: text = value(field.get(o), indent + 1); break;
        }
        lines.add(f.getName() + " = " + text);
      }
    }
    return block("{", lines, "}", indent);
  }
}
