-- What this resource version brings; the hot update 1.2.0.5 replaces this module.
return {
  version = "1.2.0.3",
  text = "the packed release",
}
