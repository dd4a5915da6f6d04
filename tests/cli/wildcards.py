"""The system's wildcards as a plain reference for the command-line tests."""


def wild(text, pattern):
    """The matcher's reference: '?' one byte, '*' then d any run ending in d."""
    if not pattern:
        return not text
    c = pattern[0]
    if c == ord("?"):
        return bool(text) and wild(text[1:], pattern[1:])
    if c == ord("*"):
        if len(pattern) == 1:
            return True
        d = pattern[1]
        return any(text[i] == d and wild(text[i + 1:], pattern[2:]) for i in range(len(text)))
    return bool(text) and text[0] == c and wild(text[1:], pattern[1:])
