-- What this resource version brings; the hot update 1.2.0.5 replaces this module.
return {
  version = "1.2.0.5",
  text = "downloaded by the hot update",
}
