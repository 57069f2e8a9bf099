-- Rate-limit buckets are stored as hashes from now on: the counters kept under the old names go.
DELETE FROM rate_limits;
CREATE INDEX rate_limits_window ON rate_limits(window_start);
CREATE INDEX sessions_expiry ON sessions(expires_at);
CREATE INDEX account_tokens_expiry ON account_tokens(expires_at);
